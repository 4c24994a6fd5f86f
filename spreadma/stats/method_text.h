// The reasons the methods beyond the pooled estimates give when they have no result.
#pragma once

#include <string>

namespace stats {

// "fewer than n studies with r and N over 3"
inline std::string FewerThan(int n) {
  return "fewer than " + std::to_string(n) + " studies with r and N over 3";
}

}  // namespace stats
