// The entry rules: what is refused, with which lines, and that every call clears the status line.
#include "spreadma/stats/validate_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/progress.h"

namespace {

using stats::RecordingReporter;

TEST(ValidateEntry, Rules) {
  struct Case {
    float value;
    std::int16_t kind;
    const char* refusal;  // the "info:" line, or nullptr when accepted
  };
  const char* range = "info:|||||Number must be|between -1 and +1|";
  const char* n = "info:|||||N must be|over 2|";
  const char* sd = "info:|||||The S.D. cannot be |blank nor equal to 0|";
  // Limits are probed from both sides: for kinds 1 and 4, -1 passes and -1.0001 does not; for kind
  // 8, 2.9 is refused although it is over 2, and 3 passes. Kind 101 refuses zero but takes -2.
  const Case cases[] = {
      {1.0f, 1, nullptr},  {-1.0f, 1, nullptr},   {1.2f, 1, range},     {-1.0001f, 1, range},
      {-1.0f, 4, nullptr}, {-1.0001f, 4, range},  {1.0001f, 4, range},  {2.9f, 8, n},
      {3.0f, 8, nullptr},  {2.0f, 102, n},        {3.0f, 102, nullptr}, {-5.0f, 102, n},
      {0.0f, 101, sd},     {-2.0f, 101, nullptr}, {50.0f, 2, nullptr},  {-300.0f, 3, nullptr},
      {-4.0f, 5, nullptr}, {0.0f, 6, nullptr},    {10.0f, 7, nullptr},  {7.5f, 42, nullptr},
      {1e30f, 3, nullptr}, {0.0f, 8, n},
  };
  for (const Case& c : cases) {
    // A fresh reporter for each case, so the log holds the lines of this one call.
    RecordingReporter r;
    const bool accepted = stats::ValidateEntry(c.value, c.kind, r);
    EXPECT_EQ(accepted, c.refusal == nullptr) << c.value << " kind " << c.kind;
    std::vector<std::string> expected{"status: "};
    if (c.refusal != nullptr) {
      expected.push_back(c.refusal);
      expected.push_back("tone:450,2");
    }
    // Comparing the whole log also pins the order (status, info, tone) and fails on any extra
    // line.
    EXPECT_EQ(r.Log(), expected) << c.value << " kind " << c.kind;
  }
}

TEST(ValidateEntry, BlankIsRefusedSilently) {
  // Kind 3 is among these because it takes even -300 and 1e30 above, yet a blank is still refused,
  // with neither info line nor tone.
  for (std::int16_t kind : {1, 3, 8, 101, 102}) {
    RecordingReporter r;
    EXPECT_FALSE(stats::ValidateEntry(spreadma::BlankValue, kind, r));
    EXPECT_EQ(r.Log(), (std::vector<std::string>{"status: "}));
  }
}

}  // namespace
