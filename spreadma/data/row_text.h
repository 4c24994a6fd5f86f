// The texts of a study row besides its numbers: the study's label and the texts of the further
// columns of the CSV file the table came from (moderators such as year, quality, country), and
// the checks that keep such texts printable.
//
// Texts are UTF-8 and never hold a control character (C0, DEL, C1) or a byte that is not
// UTF-8: SetLabel and SetExtra write those as '?', so a text can go to a terminal as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace spreadma {

inline constexpr std::size_t kLabelLimit = 200;  // bytes of a label or a further column's text

// The length of the valid UTF-8 sequence at s[i] that is not a control character (tab counts
// as printable when allow_tab), or 0.
std::size_t PrintableSequence(std::string_view s, std::size_t i, bool allow_tab = false);

// True when the text is UTF-8 without control characters (tab allowed when allow_tab).
bool IsPrintableText(std::string_view s, bool allow_tab = false);

// The text with every control character and every byte that is not UTF-8 written as '?' (a
// tab too unless allow_tab).
std::string PrintableText(std::string_view s, bool allow_tab = false);

// The text cut to at most limit bytes without splitting a UTF-8 sequence, with the blanks at
// its ends removed (after the cut, so a cut text never ends in a blank). cut tells whether
// bytes other than blanks were dropped.
std::string CutText(std::string_view s, std::size_t limit, bool* cut = nullptr);

// A study row's texts. Further columns are counted from 0 in the order of the table's
// extra_names; a row keeps their texts packed in one string, so many columns cost memory only
// where they hold something.
class RowText {
 public:
  const std::string& label() const { return label_; }
  // Sets the label: made printable (a tab too becomes '?'), cut to kLabelLimit and trimmed.
  void SetLabel(std::string_view label);

  // The text of further column i ("" where the row has none).
  std::string_view Extra(std::size_t i) const;
  // Sets the text of further column i, made printable, cut and trimmed as a label is.
  void SetExtra(std::size_t i, std::string_view text);
  // Replaces the texts of every further column by texts[0], texts[1] ... (each as SetExtra).
  void AssignExtras(const std::vector<std::string_view>& texts);
  // The texts of further columns 0 .. count - 1 ("" where the row has none).
  std::vector<std::string_view> Extras(std::size_t count) const;
  // Removes the texts of further columns from `count` on.
  void KeepExtras(std::size_t count);

  bool HasExtras() const { return !extras_.empty(); }
  bool Empty() const { return label_.empty() && extras_.empty(); }
  bool operator==(const RowText&) const = default;

 private:
  std::string label_;
  std::string extras_;  // the texts, each ended by kSeparator; none after the last non-empty
};

}  // namespace spreadma
