#pragma once

#include <array>

namespace davad {

// Waits before the automatic reconnect attempts, in seconds; the last one
// repeats for every later attempt.
inline constexpr std::array<int, 5> kRetryDelaysSec{1, 2, 5, 15, 30};
// Automatic attempts in a row before a broken connection is given up.
inline constexpr int kMaxReconnectAttempts = 12;

// Seconds before attempt `attempt` (counting from 0).
int reconnectDelaySec(int attempt);
// Whether attempt `attempt` (counting from 0) may still be made.
bool mayReconnect(int attempt);

}  // namespace davad
