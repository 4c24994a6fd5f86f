#include "ostrelan/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "spreadma/data/table_file.h"

namespace ostrelan {
namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(std::string directory) : directory_(std::move(directory)) {}

RecoveryKeeper::~RecoveryKeeper() {
  if (lockFd_ < 0) return;
  // Removed while still locked; a program that opened it meanwhile sees that its lock is on a
  // file no longer named and tries again (TakeLock).
  unlink((directory_ + "/" + kRecoveryLockName).c_str());
  close(lockFd_);
}

std::string RecoveryKeeper::Path() const {
  if (directory_ == ".") return kRecoveryFileName;
  return directory_ + "/" + kRecoveryFileName;
}

bool RecoveryKeeper::TakeLock(std::string& error) {
  if (lockFd_ >= 0) return true;
  const std::string lockPath = directory_ + "/" + kRecoveryLockName;
  // A lock file removed and made anew by another program between our open and our lock would
  // leave us holding a lock on a file no one else sees: check that the name still leads to it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno == EWOULDBLOCK ? "" : std::strerror(errno);
      close(fd);
      return false;
    }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      lockFd_ = fd;
      return true;
    }
    close(fd);
  }
  error = "the lock file keeps changing";
  return false;
}

bool RecoveryKeeper::Exists() const {
  struct stat st {};
  return stat(Path().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RecoveryKeeper::HoldWrites(bool hold) {
  held_ = hold;
}

bool RecoveryKeeper::WriteFile(const spreadma::TableData& data, const std::string& path,
                               std::string& error) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, spreadma::TableFileText(data));
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(written && closed ? errno : writeErrno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RecoveryKeeper::Changed(const spreadma::TableData& data, std::string& error) {
  dirty_ = true;
  if (!MayWrite()) return true;
  if (!WriteFile(data, Path(), error)) return false;
  dirty_ = false;
  written_ = true;
  return true;
}

bool RecoveryKeeper::Flush(const spreadma::TableData& data, std::string& error) {
  if (!dirty_) return true;
  return Changed(data, error);
}

void RecoveryKeeper::Clean() {
  dirty_ = false;
  if (!Holding() || suspended_ || held_) return;
  unlink(Path().c_str());
  written_ = false;
}

void RecoveryKeeper::Delete() {
  if (!Holding()) return;
  unlink(Path().c_str());
}

}  // namespace ostrelan
