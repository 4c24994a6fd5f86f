#include "dialogma/dialog.h"

namespace dialogma {

void RunDialog(console::Console& con, std::int16_t& result, TextArray& markup, TextArray& values,
               TextArray& items, std::int16_t& atCursor, int style, int attr) {
  (void)con, (void)markup, (void)values, (void)items, (void)atCursor, (void)style, (void)attr;
  result = kCancelled;
}

}  // namespace dialogma
