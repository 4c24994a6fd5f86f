#include "spreadma/table_ops.h"

namespace spreadma {

bool RunTableOperation(EditorContext& ctx, int scanCode) {
  (void)ctx;
  (void)scanCode;
  return false;
}

void PrintTable(EditorContext& ctx) {
  (void)ctx;
}

}  // namespace spreadma
