// Finding line ends at the speed of memory: the bytes are looked at 64 at a time, and each group
// gives a mask of the bytes that end a line (an LF, or a CR not followed by an LF) and a mask of
// the bytes above 127. Used by the line index for its scan of the file and for finding a line
// from the nearest line start it keeps.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace viewfima {

// The masks of 64 bytes: bit i for byte i.
struct GroupMasks {
  std::uint64_t lf = 0, cr = 0, high = 0;
};

// The masks of the 64 bytes at p (all readable); high is only told to be zero or not.
inline GroupMasks MasksOf(const char* p) {
  GroupMasks g;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  __m128i v[4], anyCr = _mm_setzero_si128(), any = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    g.lf |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], lf))))
            << (16 * k);
    anyCr = _mm_or_si128(anyCr, _mm_cmpeq_epi8(v[k], cr));
    any = _mm_or_si128(any, v[k]);
  }
  g.high = static_cast<unsigned>(_mm_movemask_epi8(any));
  if (_mm_movemask_epi8(anyCr) != 0) {
    for (int k = 0; k < 4; ++k) {
      g.cr |= static_cast<std::uint64_t>(
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], cr))))
              << (16 * k);
    }
  }
#else
  for (int i = 0; i < 64; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    g.lf |= static_cast<std::uint64_t>(b == '\n') << i;
    g.cr |= static_cast<std::uint64_t>(b == '\r') << i;
    g.high |= static_cast<std::uint64_t>(b >> 7) << i;
  }
#endif
  return g;
}

// The position of the set bit of mask that has n set bits below it (n < popcount(mask)).
inline int SelectBit(std::uint64_t mask, int n) {
  for (; n > 0; --n) mask &= mask - 1;
  return std::countr_zero(mask);
}

// Walks buf[0, n) a group of 64 bytes at a time and calls f(ends, high, at) for each group, at
// being the position of the group's byte 0 (the last group is padded with bytes that are none
// of these). A CR as the last byte of buf is held back in pendingCr until the next call shows
// whether an LF follows it; when none does, that call first reports it as ends = 1 at -1.
// f returns true to stop the walk.
template <class F>
void ForEachGroup(const char* buf, std::size_t n, bool& pendingCr, F&& f) {
  if (n == 0) return;
  if (pendingCr) {
    pendingCr = false;
    if (buf[0] != '\n' && f(std::uint64_t{1}, std::uint64_t{0}, std::ptrdiff_t{-1})) return;
  }
  alignas(16) char tail[64];
  for (std::size_t i = 0; i < n; i += 64) {
    const char* p = buf + i;
    const std::size_t left = n - i;
    if (left < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, left);
      p = tail;
    }
    const GroupMasks g = MasksOf(p);
    std::uint64_t ends = g.lf;
    if (g.cr != 0) {
      // A CR ends a line unless an LF follows it; the byte after the group decides for bit 63.
      std::uint64_t lfAfter = g.lf >> 1;
      if (left > 64) lfAfter |= static_cast<std::uint64_t>(buf[i + 64] == '\n') << 63;
      ends |= g.cr & ~lfAfter;
      if (left <= 64 && ((g.cr >> (left - 1)) & 1) != 0) {
        ends &= ~(std::uint64_t{1} << (left - 1));
        pendingCr = true;
      }
    }
    if (f(ends, g.high, static_cast<std::ptrdiff_t>(i))) return;
  }
}

}  // namespace viewfima
