// Reading a viewed file at a byte offset.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace viewfima {

// Reads up to count bytes at offset into buf (going on after a signal); the bytes read, 0 at
// the end of the file or on a read error.
inline std::int64_t ReadAt(int fd, char* buf, std::int64_t count, std::int64_t offset) {
  while (true) {
    const ssize_t n = pread(fd, buf, static_cast<std::size_t>(count), offset);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? n : 0;
  }
}

}  // namespace viewfima
