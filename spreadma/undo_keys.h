// Undo and redo as the user meets them: the status texts that name the steps.
#pragma once

#include <string>
#include <string_view>

#include "spreadma/data/undo_history.h"

namespace spreadma {

inline constexpr std::string_view kNothingToUndo = "Nothing to undo";
inline constexpr std::string_view kNothingToRedo = "Nothing to redo";
inline constexpr std::string_view kOldestStepsDropped =
    "Nothing more to undo: only the last 1000 changes are kept";

// What Undo and Redo would do next ("Undo: entry in row 12, t   Redo: fill of column t"), for
// the status line while the Edit menu is open.
std::string UndoMenuStatus(const UndoHistory& history);

}  // namespace spreadma
