// File services that never stop the program: each one records its outcome in one shared error
// number (0 = no error), which callers test with DosFailed and turn into a message with
// DosErrorText. Every service resets the number when it starts, so it always describes the last
// service called.
//
// Names are this system's names (console/file_names.h): empty ones, ones holding a NUL, with a
// part over 255 bytes or over 4,096 bytes are refused with error 64. A name that does not exist
// as typed finds the one entry of its directory whose name is the same without regard to case.
// Patterns hold "?" and "*" and match names the way DOS matches 8.3 names, with the name and the
// extension (the part after the last dot) of any length.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct stat;

namespace console {

// The text of an error number; numbers of 128 and more count as 127, and every number without a
// text of its own (0 and negative numbers too) gives "Undefined error".
std::string DosErrorText(int number);

// The error number for a system errno value (ENOENT gives 53; callers that know a directory on
// the way is missing use 76).
int DosErrorFromErrno(int err);

// True when the system cannot take the name (error 64): empty, a NUL, a part over 255 bytes, a
// path over 4,096 bytes.
bool NameBeyondLimits(std::string_view name);

// True when the name holds "?" or "*".
bool HasWildcards(std::string_view name);

// Writes every byte to fd, writing on after a signal or a short write. 0, or the errno value of
// the failure (ENOSPC when the system took nothing).
int WriteAll(int fd, std::string_view bytes);
// Reads until count bytes arrived or the file ended, reading on after a signal. The count read;
// -1 (errno set) when a read failed before anything was read.
long ReadAll(int fd, char* data, std::size_t count);

// What a producer of file contents hands its bytes to, piece by piece: false when the piece could
// not be written (the producer then stops; the error is the writer's to report).
using ByteSink = std::function<bool(std::string_view piece)>;
// Calls the sink with successive pieces of a file's contents, stopping when it returns false.
using ByteProducer = std::function<void(const ByteSink& sink)>;

// Writes a whole file so that a failure or a crash part-way never leaves it half-written. The
// name's directory is found as ResolveFileName finds it, its last part is taken as typed (a file
// whose name differs only in case is another file); a symbolic link is followed to the file it
// names (which is created when missing). Returns 0 or an error number of the table:
// - a new file, or a file with one name in a writable directory, is written to a temporary file
//   beside it, flushed to disk and renamed over it, the directory then flushed too. The file
//   keeps its permissions, and its owner and group (when the program may not give them to the
//   new file, it is written in place instead); a new file gets the usual permissions;
// - a file with several names (hard links), one whose directory is not writable, or one whose
//   owner cannot be kept is written in place, after a copy of its old contents was put aside
//   (beside it, or in the temporary directory); a failed write puts the old contents back, and
//   the copy is removed once the file is safe. A copy is never removed by anyone else: when the
//   program dies part-way it holds the old contents;
// - an existing name that is not a regular file (a directory, FIFO or device), or a file the
//   program may not write, is refused with 75 and never touched;
// - temporary files left in the directory by saves of processes that no longer run are removed,
//   and so are their unfinished copies of old contents.
// Temporary files are named "." + name + ".ostrelan-" + pid + "-" + n + ".tmp"; copies put
// aside are named name + ".ostrelan-" + pid + "-i" + inode + "d" + device + ".part" while they
// are made and
// ".old" instead of ".part" once they hold the old contents whole. A ".old" copy of a process
// that no longer runs is what a save killed part-way left: FindInterruptedSaves finds it.
int WriteFileSafely(std::string_view path, const ByteProducer& produce);
int WriteFileSafely(std::string_view path, std::string_view bytes);
// The copies of old contents that in-place saves of path, killed part-way, left (the file may
// then hold part of its new contents), oldest first; empty when there are none. The oldest holds
// what the file was before the first of those saves.
std::vector<std::string> FindInterruptedSaves(std::string_view path);
// Writes a copy back into path, in place (other names of the file see it too), and removes the
// copy. 0 or an error number.
int RestoreInterruptedSave(std::string_view path, const std::string& copy);
// Removes copies FindInterruptedSaves found (the user keeps the file as it is).
void DiscardInterruptedSaves(const std::vector<std::string>& copies);

// The message for an error number WriteFileSafely gave for path: the error's text, with the
// reason added when the name is not a regular file; symbolic links that go round in a loop have
// a text of their own.
std::string WriteErrorMessage(std::string_view path, int number);

// Whether one directory entry name matches a pattern without directory part. Name and pattern
// are split at their last dot into a name field and an extension field; in each field "?" matches
// any one character or the end of the field, "*" matches the rest of the field, other characters
// match without regard to case, and the name's field may not be longer than the pattern's.
// So "*.OL" matches "study one.ol" but not "data.old", and "*.*" matches every name.
bool DosNameMatches(std::string_view pattern, std::string_view name);

// The path under which a name is found on disk: the name as typed when it exists; otherwise each
// component that does not exist as typed is replaced by the one entry of its directory with the
// same name without regard to case; a component without such an entry, or with several (two
// files that differ only in case), and everything after it, stay as typed.
std::string ResolveFileName(std::string_view name);
// The entries whose names are the name's last component without regard to case, each with the
// name's directory part, in byte order (more than one: the name is ambiguous).
std::vector<std::string> CaseVariants(std::string_view name);

// The subdirectories of dir ("" is the current one), without "." and ".." and without those
// whose names start with a dot, in case-insensitive order; empty when dir cannot be read.
std::vector<std::string> Subdirectories(const std::string& dir);
// True when path names a directory (symbolic links followed).
bool IsDirectoryPath(const std::string& path);
// True when path, exactly as spelled, names a regular file (symbolic links followed).
bool IsRegularFilePath(const std::string& path);
// Why a name cannot be opened as a file, for a message: "it is a directory", "symbolic links go
// round in a loop", "it is not a regular file", "several files differ only in case: A, B", or
// empty when none of these holds.
std::string WhyNotAFile(std::string_view name);

// Opens an existing regular file for reading (a FIFO or a device is never waited on): the
// descriptor, or -1 with errno set (EACCES for anything that is not a regular file).
int OpenRegularFileForReading(const std::string& path);

class DosFiles {
 public:
  // discardTypedKeys, when given, is called as a copy starts, to drop keys typed ahead.
  explicit DosFiles(std::function<void()> discardTypedKeys = {});
  ~DosFiles();  // closes every handle still open
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  void SetKeyDiscarder(std::function<void()> discardTypedKeys) {
    discardTypedKeys_ = std::move(discardTypedKeys);
  }

  // The names of the regular files matching a pattern (which may hold a directory part), in
  // case-insensitive order, without the directory part; sets the error when the search fails.
  std::vector<std::string> MatchingNames(std::string_view pattern);
  // -1 when a regular file matches the name or pattern, else 0. No match sets no error; a missing
  // directory gives 76, an unreadable one 75, a bad name 64.
  int FileExists(std::string_view name);
  // The number of regular files matching the pattern; 0 when none match or the search fails.
  int CountFiles(std::string_view pattern);
  // items[0] holds the pattern; the matching names, in case-insensitive order, go into items 1, 2,
  // ..., each left-aligned and padded with blanks to 12 characters (a longer name is written
  // whole). An element shorter than 12 characters stops the listing with error 83, and so does
  // running out of elements.
  void ListFiles(std::span<std::string> items);
  // 'C' (67): there are no drive letters here.
  int CurrentDrive();
  // The current directory as the system gives it ("/" at the root), for an empty drive text or
  // one starting with C or c; any other drive gives 77 and an empty text, as does a failure.
  std::string CurrentDirectory(std::string_view drive);
  // Major version × 100 + minor version of the services offered.
  int DosVersion();
  // Copies source to a new or truncated destination in chunks of the buffer's size (the buffer
  // must hold more than 64 characters, else 83 at stage 0). Returns the stage reached: 1 source
  // opened, 2 destination reached (success is told by DosFailed). A failed write deletes the
  // unfinished destination; the destination gets the source's modification time.
  int CopyFile(std::string_view source, std::string_view destination, std::string& buffer);
  // Opens a regular file for reading; returns its handle (5 or more), or -1 on failure.
  int FileOpen(std::string_view name);
  // Closes a handle; handles 0-4 and handles not open give 52.
  void FileClose(int handle);
  // Reads up to buffer.size() bytes into the buffer and returns the line: the bytes before the
  // first carriage return, the file then positioned just after the character that follows the
  // carriage return. Without a carriage return the line is all that was read, with 83 when that
  // filled the buffer. A final Ctrl-Z is dropped. Empty buffer 83; nothing left to read 62.
  std::string FileReadLine(int handle, std::string& buffer);
  // -1 at the end of the file (or on a read error), else 0; the position is unchanged.
  int FileAtEnd(int handle);
  // Moves to a byte position counted from 0 at the start of the file.
  void FileSeek(int handle, std::int64_t position);
  // The file's length in bytes, -1 on failure; the position is unchanged.
  std::int64_t FileSize(int handle);
  // The system descriptor behind an open handle, for a caller that reads the file in its own
  // way (large blocks at given positions); -1 when the handle is not open. Sets no error.
  int SystemDescriptor(int handle) const;

  int DosFailed() const { return error_ != 0 ? -1 : 0; }
  int DosErrorNumber() const { return error_; }
  void SetDosErrorNumber(int number) { error_ = static_cast<std::int16_t>(number); }

 private:
  // The system descriptor behind a handle, or -1 (and error 52) when the handle is not open.
  int Descriptor(int handle);
  // Sets the error for a failed call on path with errno err (ENOENT refined to 76).
  void FailPath(int err, const std::string& path);
  void Fail(int number) { error_ = static_cast<std::int16_t>(number); }
  // The regular files matching a pattern, sorted; sets the error when the search fails.
  std::vector<std::string> Matches(std::string_view pattern);
  bool NameIsBad(std::string_view name);
  int CreateDestination(const std::string& path);
  bool CopyBytes(int in, int out, std::string& buffer);
  void WriteCopy(int in, const struct stat& inStat, const std::string& to, std::string& buffer);

  std::int16_t error_ = 0;
  std::vector<int> descriptors_;  // descriptors_[handle - kFirstHandle], -1 when free
  std::function<void()> discardTypedKeys_;
};

}  // namespace console
