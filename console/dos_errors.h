// The program's error numbers (those of its DOS heritage), each named once. The file services
// set them, DosErrorText gives their texts, and the data file and CSV readers report their own
// refusals with them.
#pragma once

namespace console::dos_error {

inline constexpr int kOverflow = 6;       // a number too large for its destination
inline constexpr int kOutOfMemory = 7;    // "Out of memory"
inline constexpr int kTypeMismatch = 13;  // a text where a number belongs
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;  // a handle that is not open
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;  // nothing (more) to read
inline constexpr int kBadFileName = 64;   // an empty or overlong name, or one holding a NUL
inline constexpr int kDirectoryFull = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kWriteProtect = 70;  // "Write protect violation"
inline constexpr int kDriveNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kNetworkNotInstalled = 73;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kAccessDenied = 75;  // a directory, a write-protected or unreadable file
inline constexpr int kPathNotFound = 76;  // a directory on the way is missing
inline constexpr int kInvalidDrive = 77;  // "Invalid drive spec"
inline constexpr int kTooManyHandles = 78;
inline constexpr int kBadFatImage = 79;
inline constexpr int kInvalidTime = 80;
inline constexpr int kInvalidDate = 81;
inline constexpr int kInvalidParameter = 82;
inline constexpr int kBufferTooSmall = 83;
inline constexpr int kDirectoryRenamed = 84;  // "Current directory renamed"
inline constexpr int kLockingConflict = 85;
inline constexpr int kSharingConflict = 86;
inline constexpr int kReadOnlyConflict = 87;
inline constexpr int kTooFewElements = 100;  // "Insufficient number of elements"
inline constexpr int kUndefined = 127;       // any other failure; numbers above it count as it

}  // namespace console::dos_error
