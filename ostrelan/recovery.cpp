/*
 * Keeps a copy of the unsaved table on disk, in one of several numbered slots of a directory.
 * TakeLock comes first, as the clean-up and deletion methods do nothing unless Holding() is true;
 * UseSlot or UseFirstFreeSlot then picks the file. Changed writes the texts to a companion CSV
 * file and the numbers to the recovery file, Flush repeats a write that is still owed, and Clean
 * removes both files. The flags dirty_, held_ and suspended_ carry the state between these calls.
 */
#include "ostrelan/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/dos_files.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/table_file.h"
#include "spreadma/stats/csv_import.h"

namespace ostrelan {

RecoveryKeeper::RecoveryKeeper(std::string directory) : directory_(std::move(directory)) {}

RecoveryKeeper::~RecoveryKeeper() {
  // Without the lock, the lock file may belong to another program and must stay.
  if (lockFd_ < 0) return;
  // Removed while still locked; a program that opened it meanwhile sees that its lock is on a
  // file no longer named and tries again (TakeLock).
  unlink((directory_ + "/" + kRecoveryLockName).c_str());
  close(lockFd_);
}

std::string RecoveryFileName(int slot) {
  // Slot 0 has the plain name and the numbering goes on from 2: slot 1 is "Ostrelan-2.~^~".
  if (slot <= 0) return kRecoveryFileName;
  return "Ostrelan-" + std::to_string(slot + 1) + ".~^~";
}

std::string RecoveryKeeper::SlotPath(int slot) const {
  if (directory_ == ".") return RecoveryFileName(slot);
  return directory_ + "/" + RecoveryFileName(slot);
}

bool RecoveryKeeper::SlotExists(int slot) const {
  struct stat st {};
  return stat(SlotPath(slot).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<int> RecoveryKeeper::ExistingSlots() const {
  std::vector<int> slots;
  for (int slot = 0; slot < kRecoverySlots; ++slot)
    if (SlotExists(slot)) slots.push_back(slot);
  return slots;
}

bool RecoveryKeeper::UseSlot(int slot) {
  if (slot < 0 || slot >= kRecoverySlots) {
    // Without a usable slot the keeper is suspended, and Clean then leaves the files alone; slot_
    // keeps its former value.
    suspended_ = true;
    return false;
  }
  slot_ = slot;
  return true;
}

bool RecoveryKeeper::UseFirstFreeSlot() {
  for (int slot = 0; slot < kRecoverySlots; ++slot) {
    struct stat st {};
    // lstat does not follow links, so a dangling link or a directory of that name also counts as
    // taken, though SlotExists would not report it.
    if (lstat(SlotPath(slot).c_str(), &st) != 0) return UseSlot(slot);
  }
  return UseSlot(-1);
}

void RecoveryKeeper::RemoveStaleTemporaries() const {
  if (!Holding()) return;
  DIR* d = opendir(directory_.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    for (int n = 0; n < 2 * kRecoverySlots; ++n) {  // each file and its companion
      // n / 2 is the slot, and an odd n means the companion: n = 3 gives "Ostrelan-2.~^~.csv.tmp".
      // The names must match those WriteText builds, where the process number follows ".tmp".
      const std::string prefix = RecoveryFileName(n / 2) + (n % 2 == 0 ? ".tmp" : ".csv.tmp");
      if (!name.starts_with(prefix)) continue;
      const std::string_view digits = name.substr(prefix.size());
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        continue;
      const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
      // Signal 0 only asks whether the process exists. ESRCH alone proves that the writer is gone;
      // a refusal for lack of permission means that it is running.
      if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        continue;  // ours, running, or not ours to ask
      struct stat st {};
      if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        unlinkat(dirfd(d), e->d_name, 0);
    }
  }
  closedir(d);
}

void RecoveryKeeper::RemoveFile(const std::string& path) {
  unlink(path.c_str());
}

// A false result with an empty error means that another program holds the lock; a text in error
// means a real failure.
bool RecoveryKeeper::TakeLock(std::string& error) {
  if (lockFd_ >= 0) return true;
  const std::string lockPath = directory_ + "/" + kRecoveryLockName;
  // A lock file removed and made anew by another program between our open and our lock would
  // leave us holding a lock on a file no one else sees: check that the name still leads to it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock even after this one is closed.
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
      // Stored before the clean-up, which returns at once unless Holding() is true.
      lockFd_ = fd;
      RemoveStaleTemporaries();
      return true;
    }
    close(fd);
  }
  error = "the lock file keeps changing";
  return false;
}

void RecoveryKeeper::HoldWrites(bool hold) {
  // Ending the hold writes nothing by itself; a later Flush catches up if dirty_ is still set.
  held_ = hold;
}

std::string RecoveryText::RowText(const spreadma::ValueRow& values,
                                  const spreadma::OriginRow& flags) {
  std::string out;
  for (int c = 1; c <= spreadma::kStatisticColumns; ++c) {
    spreadma::AppendValueItem(out, values[c]);
    spreadma::AppendFlagItem(out, flags[c]);
  }
  return out;
}

// Formats again only the rows that differ from the copies kept since the last call, then joins all
// rows. The returned reference is to text_, which the next call overwrites.
const std::string& RecoveryText::Text(const spreadma::TableData& data) {
  const int rows = std::min(data.MaxRows(), static_cast<int>(data.origins.size()) - 1);
  // Rows count from 1, so index 0 is an unused place. With no origins rows is -1, and the limit to
  // 0 still gives a count of 1.
  const auto count = static_cast<std::size_t>(std::max(rows, 0)) + 1;
  values_.resize(count);
  origins_.resize(count);
  rows_.resize(count);
  std::size_t size = 0;
  for (std::size_t r = 1; r < count; ++r) {
    // An empty text marks a row not formatted yet; its fresh copies could happen to equal the
    // data, so comparing them is not enough.
    if (rows_[r].empty() || values_[r] != data.values[r] || origins_[r] != data.origins[r]) {
      values_[r] = data.values[r];
      origins_[r] = data.origins[r];
      rows_[r] = RowText(values_[r], origins_[r]);
    }
    size += rows_[r].size();
  }
  text_.clear();
  text_.reserve(size + 1024);
  // The order is fixed: row count, column count, the results, then the rows.
  spreadma::AppendFlagItem(text_, static_cast<std::int16_t>(rows));
  spreadma::AppendFlagItem(text_, static_cast<std::int16_t>(spreadma::kStatisticColumns));
  for (const spreadma::ValueRow& row : data.results)
    for (int c = 1; c <= spreadma::kStatisticColumns; ++c) spreadma::AppendValueItem(text_, row[c]);
  for (std::size_t r = 1; r < count; ++r) text_ += rows_[r];
  return text_;
}

bool RecoveryKeeper::WriteFile(const spreadma::TableData& data, const std::string& path,
                               std::string& error) {
  return WriteText(spreadma::TableFileText(data), path, error);
}

bool RecoveryKeeper::WriteText(const std::string& text, const std::string& path,
                               std::string& error) {
  // Written beside the target and then renamed over it, so a reader finds the old file or the
  // complete new one. The process number lets RemoveStaleTemporaries tell whose leftover it is.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const int writeError = console::WriteAll(fd, text);
  // Closed even after a failed write. A failing close counts as a failure too, as some file
  // systems report a write error only then.
  const bool closed = close(fd) == 0;
  if (writeError != 0 || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    // The write's own error is preferred, because close may have changed errno since.
    error = std::strerror(writeError != 0 ? writeError : errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// The texts change seldom (a label edited, a row moved): comparing them with those last written
// costs far less than writing them after every entry.
bool RecoveryKeeper::UpdateTexts(const spreadma::TableData& data, std::string& error) {
  const bool none = data.texts.empty() && data.extra_names.empty();
  if (none) {
    // An old companion left behind would give its labels to a table that has none.
    if (textsWritten_) RemoveTexts();
    return true;
  }
  if (textsWritten_ && texts_ == data.texts && extraNames_ == data.extra_names) return true;
  if (!WriteText(spreadma::StudiesCsvText(data), TextsPath(), error)) return false;
  // The copies are updated only after a successful write, so a failed one is tried again at the
  // next change.
  texts_ = data.texts;
  extraNames_ = data.extra_names;
  textsWritten_ = true;
  return true;
}

void RecoveryKeeper::RemoveTexts() {
  unlink(TextsPath().c_str());
  textsWritten_ = false;
  texts_.clear();
  extraNames_.clear();
}

bool RecoveryKeeper::RestoreTexts(spreadma::TableData& data) const {
  struct stat st {};
  if (stat(TextsPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  spreadma::TableData companion;
  // Read into a separate table, so a failed import leaves the caller's data as it was.
  if (!stats::ImportStudiesCsvFile(TextsPath(), companion).ok()) return false;
  data.extra_names = std::move(companion.extra_names);
  data.texts.clear();
  // Only rows present in both tables get texts: with 10 rows in the data and 12 in the companion,
  // the last two are dropped.
  for (int r = 1; r <= std::min(data.MaxRows(), companion.MaxRows()); ++r) {
    const spreadma::RowText* text = companion.TextOf(r);
    if (text != nullptr && !text->Empty()) data.MutableText(r) = *text;
  }
  return true;
}

bool RecoveryKeeper::Changed(const spreadma::TableData& data, std::string& error) {
  // Set before anything can fail or be refused, so that Flush knows a write is still owed.
  dirty_ = true;
  // Not being allowed to write is no error; the change is only remembered.
  if (!MayWrite()) return true;
  // The texts go first: if they fail, the recovery file is not replaced and dirty_ stays set.
  if (!UpdateTexts(data, error)) return false;
  if (!WriteText(text_.Text(data), Path(), error)) return false;
  dirty_ = false;
  written_ = true;
  return true;
}

bool RecoveryKeeper::Flush(const spreadma::TableData& data, std::string& error) {
  if (!dirty_) return true;
  return Changed(data, error);
}

void RecoveryKeeper::Clean() {
  // Cleared even when the files must stay, so a later Flush does not write data that needs no
  // recovery.
  dirty_ = false;
  if (!Holding() || suspended_ || held_) return;
  RemoveFile(Path());
  RemoveTexts();
  written_ = false;
}

// Removes the files of the given slot without touching the keeper's flags or copies of texts,
// unlike Clean.
void RecoveryKeeper::DeleteSlot(int slot) {
  if (!Holding()) return;
  RemoveFile(SlotPath(slot));
  RemoveFile(SlotTextsPath(slot));
}

}  // namespace ostrelan
