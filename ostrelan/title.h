// The title box the program shows while it starts.
#pragma once

#include "console/console.h"

namespace ostrelan {

// Clears the screen and shows the three title lines at rows 11-13, column 27, in bright white
// on blue, with the cursor hidden.
void ShowTitle(console::Console& con);

}  // namespace ostrelan
