// The reader of reported results: finds in a text every result of the forms
//   t(df) = v   F(df1, df2) = v   r(df) = v   r = v   χ²(df, N = n) = v   z = v   d = v
//   p = v   p < v   p > v   p ≤ v   p ≥ v   N = n   n = n   df = n
// (χ² also as chi2, X2, X², χ2; t also without its df when a "df = n" follows), with the p that
// follows a statistic in the same sentence. Text from PDF extraction is taken as it comes:
// non-breaking and thin spaces are blanks, soft hyphens are dropped, ligatures are letters, a
// number split by a hyphen at a line end is one number, invalid UTF-8 is skipped. The text is
// read as a stream in bounded memory: any length, any line length.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "reported/reported_result.h"

namespace reported {

class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the next bytes of the text (any split, also inside a UTF-8 sequence or a line end).
  void Feed(std::string_view bytes);
  // The text has ended: every result still open is finished.
  void Finish();
  // The results found so far and not yet taken, in the order of the text, each checked.
  std::vector<ReportedResult> Take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every result of a whole text, checked.
std::vector<ReportedResult> ReadResults(std::string_view text);

}  // namespace reported
