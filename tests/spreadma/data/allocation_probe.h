// The bytes held from operator new in the test program (see allocation_probe.cpp).
#pragma once

#include <cstddef>

namespace allocation_probe {

// Makes the peak the amount held now.
void ResetPeak();
// Bytes held now, and the most held since the last ResetPeak.
std::size_t Held();
std::size_t Peak();

}  // namespace allocation_probe
