// Edit > Study Label ... (and Ctrl+E): the cursor row's label in a field, and the row's further
// columns (the CSV file's other columns) in a small dialog of their own.
#pragma once

#include <string>
#include <string_view>

#include "spreadma/data/table_model.h"
#include "spreadma/editor_context.h"

namespace spreadma {

// Runs the label dialog for the cursor's row; a change is entered into the row's texts, marks
// the data unsaved and tells the shell. With further columns the dialog's Columns button opens
// them, a few at a time.
void EditStudyLabel(EditorContext& ctx);

// The label as a field shows it (code page 437), and the field's text back as the label: a
// field left as it was keeps the label byte for byte (characters the screen cannot show
// included).
std::string LabelFieldText(std::string_view label);
std::string LabelFromField(std::string_view field, std::string_view shown, std::string_view label);

// How a study row is named where studies are listed: its label, or "row N" when it has none.
std::string StudyName(const TableData& data, int row);

}  // namespace spreadma
