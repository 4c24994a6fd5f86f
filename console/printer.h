// Printer 1: where print-outs go. A print-out is the bytes sent between the first character and
// EndJob(); the console ends the job whenever the program goes back to waiting for input.
#pragma once

#include <string>
#include <string_view>

namespace console {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends bytes; false when the printer does not respond (nothing more is sent in this job).
  virtual bool Write(std::string_view bytes) = 0;
  // Ends the current print-out, if one is open.
  virtual void EndJob() = 0;
  // Ends the current print-out and tells whether all of it reached the printer (true when none
  // was open). A destination that can fail only after it took the bytes reports that here.
  virtual bool FinishJob() {
    EndJob();
    return true;
  }
};

// A printer that keeps what it was sent, for tests; it can be made to fail after n bytes.
class MemoryPrinter final : public Printer {
 public:
  bool Write(std::string_view bytes) override;
  void EndJob() override {}
  const std::string& Output() const { return output_; }
  void FailAfter(long bytes) { failAfter_ = bytes; }

 private:
  std::string output_;
  long failAfter_ = -1;
};

}  // namespace console
