// The two commands that derive a statistic from raw figures: a t from means, standard
// deviations and group sizes (paired or unpaired), and an X² from an observed and an expected
// count. Each runs its dialogs and checks the figures with the entry rules.
#pragma once

#include "console/console.h"
#include "spreadma/stats/progress.h"

namespace spreadma {

// The t and N of a t dialog, or t = BlankValue when the user cancelled or a figure was refused
// (n is then not written). Unpaired: t = |M1 - M2| / SE of the pooled variance, N = N1 + N2
// (group sizes rounded to whole numbers). Paired: t = Md / (Sd / sqrt(Np - 1)), N = Np + 1.
void InsertT(console::Console& con, stats::Reporter& reporter, float& t, float& n);

// 2 (O - E)² / E from the "ChiBox" counts, or BlankValue when cancelled or refused.
void InsertChiSquare(console::Console& con, stats::Reporter& reporter, float& chiSquare);

}  // namespace spreadma
