#include "app/reconnectpolicy.h"

#include <algorithm>

namespace davad {

int reconnectDelaySec(int attempt) {
  const int last = static_cast<int>(kRetryDelaysSec.size()) - 1;
  return kRetryDelaysSec[static_cast<std::size_t>(std::clamp(attempt, 0, last))];
}

bool mayReconnect(int attempt) {
  return attempt < kMaxReconnectAttempts;
}

}  // namespace davad
