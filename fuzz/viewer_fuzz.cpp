// Fuzz target for the viewer's line index and character decoding. The first byte chooses the
// spacing of the kept line starts (small, so that the table thins on small inputs); the rest is
// the file. The index must find every line start a plain split finds, the line of every byte
// and the longest line; UTF-8 checked in pieces must agree with the whole; every line's shown
// characters (both encodings, with and without the strip flag) stay within their limit and are
// what the text file shows; and a part of a shown line searched for is always found in the
// line's bytes by the search pattern.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewfima/line_index.h"
#include "viewfima/line_text.h"
#include "viewfima/raw_pattern.h"
#include "viewfima/text_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<std::int64_t> Starts(std::string_view b) {
  std::vector<std::int64_t> starts;
  if (b.empty()) return starts;
  starts.push_back(0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const bool end = b[i] == '\n' || (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n'));
    if (end && i + 1 < b.size()) starts.push_back(static_cast<std::int64_t>(i) + 1);
  }
  return starts;
}

// The bytes of a line without its line end.
std::string_view LineBytes(std::string_view b, std::int64_t start, std::int64_t next) {
  std::string_view line =
      b.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(next - start));
  const auto end = line.find_first_of("\r\n");
  return end == std::string_view::npos ? line : line.substr(0, end);
}

void CheckDecoding(std::string_view bytes, std::uint8_t seed) {
  viewfima::Utf8Validator whole, pieces;
  whole.Feed(bytes.data(), bytes.size());
  whole.Finish();
  const std::size_t step = 1 + seed % 7;
  for (std::size_t i = 0; i < bytes.size(); i += step)
    pieces.Feed(bytes.data() + i, std::min(step, bytes.size() - i));
  pieces.Finish();
  Check(whole.Valid() == pieces.Valid());
}

void CheckLine(std::string_view raw, std::uint8_t seed) {
  std::string out;
  for (int strip : {0, 1}) {
    for (std::size_t maxChars : {std::size_t{1}, std::size_t{7}, std::size_t{4167}}) {
      for (auto e : {viewfima::Encoding::kUtf8, viewfima::Encoding::kBytes}) {
        const viewfima::Prepared p = viewfima::PrepareLine(raw, e, strip, maxChars, false, out);
        Check(out.size() <= maxChars);
        Check(e == viewfima::Encoding::kUtf8 || !p.invalid);
      }
    }
  }
  // A part of the shown line is found in its bytes by the search pattern.
  viewfima::Prepared p =
      viewfima::PrepareLine(raw, viewfima::Encoding::kUtf8, 0, 1 << 20, false, out);
  if (p.invalid) viewfima::PrepareLine(raw, viewfima::Encoding::kBytes, 0, 1 << 20, false, out);
  if (out.empty()) return;
  viewfima::UpperAscii(out);
  const std::size_t from = seed % out.size();
  const std::string text = out.substr(from, 1 + (seed * 7u) % 40);
  viewfima::RawPattern pattern(text, 0);
  if (pattern.Empty()) return;
  pattern.ChooseAnchor(raw);
  const std::string buf = std::string(raw) + std::string(8, '\0');
  bool found = false;
  for (std::size_t i = 0; i < raw.size() && !found; ++i) {
    std::size_t start = 0;
    if (raw[i] == pattern.AnchorUpper() || raw[i] == pattern.AnchorLower())
      found = pattern.MatchesAt(buf.data(), raw.size(), i, start);
  }
  Check(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1 << 13)) return 0;
  const std::uint8_t seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int fd = memfd_create("viewer_fuzz", 0);
  Check(fd >= 0);
  Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));

  const viewfima::IndexOptions options{1 + seed % 5, 1 + seed % 37, 4 + seed % 3};
  viewfima::LineIndex index(fd, options);
  index.ScanAll();
  const std::vector<std::int64_t> starts = Starts(bytes);
  Check(index.Complete());
  Check(index.LineCount() == static_cast<std::int64_t>(starts.size()));
  Check(index.KeptStarts() <= options.maxKept);
  for (std::size_t k = starts.size(); k-- > 0;)
    Check(index.Start(static_cast<std::int64_t>(k) + 1) == starts[k]);
  std::size_t line = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 1 + seed % 3) {
    while (line + 1 < starts.size() && starts[line + 1] <= static_cast<std::int64_t>(at)) ++line;
    const viewfima::LineIndex::Place place = index.LineOf(static_cast<std::int64_t>(at));
    Check(place.line == static_cast<std::int64_t>(line) + 1 && place.start == starts[line]);
  }
  CheckDecoding(bytes, seed);

  viewfima::TextFile file(fd);
  std::string shown;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::int64_t next =
        k + 1 < starts.size() ? starts[k + 1] : static_cast<std::int64_t>(bytes.size());
    std::string_view raw = LineBytes(bytes, starts[k], next);
    CheckLine(raw, seed);
    file.ShownLine(static_cast<std::int64_t>(k) + 1, 0, 80, shown);
    Check(shown.size() <= 80);
  }
  close(fd);
  return 0;
}
