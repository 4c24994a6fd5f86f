#include "dialogma/dialog.h"

namespace dialogma {

void ShowDialog(console::Console& con, std::string_view name, std::string_view message,
                std::int16_t& result, TextArray& lines) {
  (void)con, (void)name, (void)message, (void)lines;
  result = kCancelled;
}

}  // namespace dialogma
