// The recovery file: while the study data differs from what was last saved, the table is kept
// in Ostrelan.~^~ in the current directory (the data file format), so that a program ended by
// a signal, a crash or a closed terminal loses nothing typed. The file is written aside and
// renamed into place after each change, and removed after a save, after New Data and at Exit.
//
// A lock (a lock file held with flock for the program's run) keeps a second program in the
// same directory from offering, overwriting or deleting a recovery file the first one keeps.
//
// A recovery file the user keeps for later (Escape at the offer) is left as it is; the run then
// keeps its own unsaved data in the next free one of the further files Ostrelan-2.~^~ ...
// Ostrelan-9.~^~, and the next start offers each in turn. Every file is written and removed
// through WriteText and RemoveFile, so what lies beside one goes with it.
#pragma once

#include <string>
#include <vector>

#include "spreadma/data/table_model.h"

namespace ostrelan {

inline constexpr const char* kRecoveryFileName = "Ostrelan.~^~";
inline constexpr const char* kRecoveryLockName = ".Ostrelan.~^~.lock";
inline constexpr int kRecoverySlots = 9;  // Ostrelan.~^~, then Ostrelan-2.~^~ ... Ostrelan-9.~^~

// The name of recovery file slot (0 Ostrelan.~^~, 1 Ostrelan-2.~^~, ...).
std::string RecoveryFileName(int slot);

// The companion of a recovery file for what the data file format has no place for: the
// studies' labels and further columns, as a CSV file of studies (the recovery file's name and
// ".csv"). Written (before the recovery file) whenever they change, and removed with it.
inline constexpr const char* kRecoveryTextsName = "Ostrelan.~^~.csv";

// The data file's text kept row by row, so that after a change only the rows that changed are
// turned into text again (a large table is written after every entry).
class RecoveryText {
 public:
  // The complete file text of the data, the same as the data file's own writer gives.
  const std::string& Text(const spreadma::TableData& data);

 private:
  static std::string RowText(const spreadma::ValueRow& values, const spreadma::OriginRow& flags);
  std::vector<spreadma::ValueRow> values_;
  std::vector<spreadma::OriginRow> origins_;
  std::vector<std::string> rows_;
  std::string text_;
};

class RecoveryKeeper {
 public:
  // directory: where the file is kept ("." is the current directory).
  explicit RecoveryKeeper(std::string directory = ".");
  ~RecoveryKeeper();  // gives the lock up (the file stays as it is)
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // Takes the directory's lock. False when another running program holds it (or the lock
  // cannot be made: error tells why); the keeper then never touches the recovery file.
  bool TakeLock(std::string& error);
  bool Holding() const { return lockFd_ >= 0; }

  // The file this run keeps its unsaved data in (slot 0 until UseSlot chose another).
  std::string Path() const { return SlotPath(slot_); }
  std::string SlotPath(int slot) const;
  int Slot() const { return slot_; }
  // True when this run's recovery file is there (as a regular file).
  bool Exists() const { return SlotExists(slot_); }
  bool SlotExists(int slot) const;
  // The slots whose files are there, in order: what a start offers.
  std::vector<int> ExistingSlots() const;
  // This run keeps its data in the slot from now on (after the offers: the one loaded, or the
  // first free one). False when every slot is taken: the run keeps no recovery file then.
  bool UseSlot(int slot);
  bool UseFirstFreeSlot();
  // The companion of this run's file, and of a slot's.
  std::string TextsPath() const { return SlotTextsPath(slot_); }
  std::string SlotTextsPath(int slot) const { return SlotPath(slot) + ".csv"; }

  // While an existing file waits to be offered, changes are only noted, never written.
  void HoldWrites(bool hold);
  // The file cannot be loaded: it is kept as it is and this run writes no recovery file.
  void Suspend() { suspended_ = true; }
  bool Suspended() const { return suspended_; }

  // The data changed: writes it as the recovery file (when holding the lock, not suspended and
  // not held). False with error set when the write failed.
  bool Changed(const spreadma::TableData& data, std::string& error);
  // Writes the data again if a change was noted but not yet written (a signal, the last
  // chance before the program ends).
  bool Flush(const spreadma::TableData& data, std::string& error);
  // The data is saved (or given up): removes the file when this keeper may.
  void Clean();
  bool Dirty() const { return dirty_; }
  // Deletes a slot's file (and its companion) whatever it holds (the user confirmed it is not
  // wanted); Delete, this run's own.
  void DeleteSlot(int slot);
  void Delete() { DeleteSlot(slot_); }
  // Removes, for every slot, the temporary files (name + ".tmp" + pid) of writes by processes
  // that no longer run. Only while holding the lock.
  void RemoveStaleTemporaries() const;
  // Puts the labels and further columns of the companion file (when there is one that can be
  // read) into data just loaded from the recovery file. False when there was none.
  bool RestoreTexts(spreadma::TableData& data) const;

  // Writes the data's file text to path aside and renames it into place (no flush to disk:
  // the file is for a program that ends, not for a machine that stops).
  static bool WriteFile(const spreadma::TableData& data, const std::string& path,
                        std::string& error);
  static bool WriteText(const std::string& text, const std::string& path, std::string& error);
  static void RemoveFile(const std::string& path);

 private:
  bool MayWrite() const { return Holding() && !suspended_ && !held_; }
  std::string directory_;
  int slot_ = 0;
  int lockFd_ = -1;
  bool held_ = false;
  bool suspended_ = false;
  bool dirty_ = false;    // a change not yet in the file
  bool written_ = false;  // this run wrote the file
  RecoveryText text_;
  // Writes or removes the companion when the data's texts differ from those last written.
  bool UpdateTexts(const spreadma::TableData& data, std::string& error);
  void RemoveTexts();
  std::vector<spreadma::RowText> texts_;  // as last written to the companion
  std::vector<std::string> extraNames_;
  bool textsWritten_ = true;  // (or may be there from an earlier run: checked at the first write)
};

}  // namespace ostrelan
