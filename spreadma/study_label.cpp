/*
 * Edits the texts of the cursor's row through dialogs of text fields. EditStudyLabel opens an undo
 * step, runs the label dialog and, on request, goes on to EditColumns; both use RunFields and
 * write a text back only when it differs. Labels are converted to code page 437 for the field and
 * back to UTF-8 on return. At the end the step is either kept and the change announced, or
 * abandoned.
 */
#include "spreadma/study_label.h"

#include <algorithm>
#include <vector>

#include "console/cp437.h"
#include "dialogma/dialog.h"
#include "spreadma/data/row_text.h"

namespace spreadma {
namespace {

constexpr int kFieldWidth = 60;
constexpr std::size_t kColumnsPerPage = 3;
// Buttons are numbered from 1 in the order listed. Number 2 is therefore Columns or Next when that
// button is offered, and Cancel when it is not.
constexpr std::int16_t kOk = 1;
constexpr int kNameWidth = 40;  // a column's name shown beside its field

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// Runs a dialog of text fields: lines[i] holds field i's text in and out. Returns the button.
std::int16_t RunFields(console::Console& con, const std::string& title,
                       const std::vector<std::string>& buttons, const std::string& heading,
                       const std::vector<std::string>& names, std::vector<std::string>& texts) {
  dialogma::TextArray markup = {console::Cp437(title)};
  for (const std::string& b : buttons) markup.push_back(b);
  markup.push_back(console::Cp437(heading));
  // The values run parallel to the markup, so field i sits at first + i. With a title, three
  // buttons and a heading, first is 5.
  const std::size_t first = markup.size();
  for (const std::string& name : names) {
    std::string shown = console::Cp437(name);
    // Cut after the conversion, when one byte is one screen cell.
    if (shown.size() > kNameWidth) shown.resize(kNameWidth);
    markup.push_back("{" + std::to_string(kFieldWidth) + "} " + shown);
  }
  dialogma::TextArray values(markup.size()), items;
  for (std::size_t i = 0; i < texts.size(); ++i) values[first + i] = texts[i];
  std::int16_t result = 0, atCursor = 0;
  dialogma::DialogOptions options;
  options.longFields = kLabelLimit;  // the field scrolls along a label longer than its cells
  dialogma::RunDialog(con, result, markup, values, items, atCursor, options);
  // The texts are copied out for Cancel as well; callers must look at the button before using
  // them.
  if (result >= 1) {
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = values[first + i];
  }
  return result;
}

// The further columns of the row, a page at a time; true when a text changed.
bool EditColumns(EditorContext& ctx, int row) {
  TableData& data = ctx.Model().data();
  const std::size_t count = data.extra_names.size();
  bool changed = false;
  // Seven further columns give the pages 1-3, 4-6 and 7-7, the last without a Next button.
  for (std::size_t start = 0; start < count; start += kColumnsPerPage) {
    const std::size_t end = std::min(count, start + kColumnsPerPage);
    const bool more = end < count;
    std::vector<std::string> names(data.extra_names.begin() + start,
                                   data.extra_names.begin() + end);
    std::vector<std::string> shown, texts;
    const RowText* text = data.TextOf(row);
    for (std::size_t i = start; i < end; ++i) {
      const std::string_view value = text != nullptr ? text->Extra(i) : std::string_view();
      shown.push_back(LabelFieldText(value));
    }
    texts = shown;
    const std::string heading = "Row " + std::to_string(row) + ": columns " +
                                std::to_string(start + 1) + "-" + std::to_string(end) + " of " +
                                std::to_string(count);
    const std::vector<std::string> buttons =
        more ? std::vector<std::string>{"< OK >", "< Next >", "< Cancel >"}
             : std::vector<std::string>{"< OK >", "< Cancel >"};
    const std::int16_t result =
        RunFields(ctx.Con(), "Study Columns", buttons, heading, names, texts);
    const bool accepted = result == kOk || (more && result == 2);
    // Cancel drops the page being shown, but pages already accepted with Next stay written, so
    // their change is still reported.
    if (!accepted) return changed;
    for (std::size_t i = start; i < end; ++i) {
      const std::string_view old = text != nullptr ? text->Extra(i) : std::string_view();
      const std::string value = LabelFromField(texts[i - start], shown[i - start], old);
      if (value == old) continue;
      data.MutableText(row).SetExtra(i, value);
      changed = true;
    }
    if (result == kOk) return changed;
  }
  return changed;
}

}  // namespace

std::string LabelFieldText(std::string_view label) {
  std::string shown = console::Cp437(label);
  // The limit counts screen cells, because the cut follows the conversion.
  if (shown.size() > kLabelLimit) shown.resize(kLabelLimit);
  return shown;
}

std::string LabelFromField(std::string_view field, std::string_view shown, std::string_view label) {
  // The field is compared with what was shown, not with the label, since the conversion or the cut
  // may already have made those differ. Spaces added or removed at the ends do not count as an
  // edit. Once the text is edited, the field replaces the whole label, including any part that was
  // cut off for display.
  if (Trimmed(field) == Trimmed(shown)) return std::string(label);
  return console::Utf8FromCp437(Trimmed(field));
}

std::string StudyName(const TableData& data, int row) {
  const std::string_view label = data.LabelOf(row);
  if (!label.empty()) return std::string(label);
  return "row " + std::to_string(row);
}

// The label and the further columns edited are one undo step; a dialog that changed nothing
// leaves none.
void EditStudyLabel(EditorContext& ctx) {
  TableData& data = ctx.Model().data();
  const int row = ctx.Model().view().cursor_row;
  ctx.BeginStep({StepKind::kLabel, row, ctx.Model().view().cursor_column, 0});
  // The row is remembered before the dialogs can write to it, so that undo has the old texts.
  ctx.Model().history().RememberRow(data, row);
  const std::string old(data.LabelOf(row));
  const std::string shown = LabelFieldText(old);
  std::vector<std::string> texts = {shown};
  const bool columns = !data.extra_names.empty();
  const std::vector<std::string> buttons =
      columns ? std::vector<std::string>{"< OK >", "< Columns >", "< Cancel >"}
              : std::vector<std::string>{"< OK >", "< Cancel >"};
  const std::int16_t result =
      RunFields(ctx.Con(), "Study Label", buttons, "Row " + std::to_string(row), {"Study"}, texts);
  bool changed = false;
  // Choosing Columns accepts the label as typed; a later Cancel in the columns dialog does not
  // take it back.
  if (result == kOk || (columns && result == 2)) {
    const std::string label = LabelFromField(texts[0], shown, old);
    if (label != old) {
      data.MutableText(row).SetLabel(label);
      changed = true;
    }
  }
  // EditColumns must stand on the left of the ||, or a changed label would keep it from running.
  if (columns && result == 2) changed = EditColumns(ctx, row) || changed;
  // A changed step stays open here; the table editor commits it before it next waits for input.
  if (changed) {
    ctx.Shared().DataSaved = 0;
    ctx.NotifyChanged();
    ctx.ShowStatus("Study Label Changed");
  } else {
    ctx.Model().history().Abandon();
  }
  ctx.Redraw();
}

}  // namespace spreadma
