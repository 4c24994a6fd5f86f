// Printer 1 as a destination text: a file path, to which each print-out is appended, or
// "|command", a command run through /bin/sh -c whose standard input receives each print-out.
// The destination is opened at the first Write of a print-out and closed by EndJob; a command's
// end is awaited there. The printer "does not respond" (Write gives false) when the destination
// cannot be opened or written; the rest of that print-out is then dropped.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "console/printer.h"

namespace console {

class PrinterDestination final : public Printer {
 public:
  explicit PrinterDestination(std::string destination);
  ~PrinterDestination() override;  // ends a print-out still open
  PrinterDestination(const PrinterDestination&) = delete;
  PrinterDestination& operator=(const PrinterDestination&) = delete;

  bool Write(std::string_view bytes) override;
  void EndJob() override;
  // As EndJob; false when the destination could not be opened or written, or the command that
  // took the print-out did not exit with status 0 (it ended early or failed).
  bool FinishJob() override;

  const std::string& Destination() const { return destination_; }
  // The exit status of the command that took the last print-out; -1 when none ran or it did not
  // exit normally.
  int LastCommandStatus() const { return lastStatus_; }

 private:
  bool Open();
  bool OpenFile(const std::string& path);
  bool StartCommand(const std::string& command);
  bool Send(std::string_view bytes);

  std::string destination_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool jobOpen_ = false;
  bool jobFailed_ = false;
  int lastStatus_ = -1;
};

// The destination for printer 1: the last "--printer=DEST" among the arguments (argv[0] is the
// program), else the environment value (OSTRELAN_PRINTER) when not empty, else "Ostrelan.PRN"
// in the current directory. An empty DEST counts as not given.
std::string ChoosePrinterDestination(int argc, const char* const* argv,
                                     const char* environmentValue);
// The same, reading OSTRELAN_PRINTER from the environment.
std::string ChoosePrinterDestination(int argc, const char* const* argv);

}  // namespace console
