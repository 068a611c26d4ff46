#pragma once

namespace davad {

// Where the connection stands. Disconnected and Error are idle: entering
// either clears the data of the connection.
enum class ConnStatus : int { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3, Error = 4 };

// Disconnected or Error.
inline bool isIdle(ConnStatus status) {
  return status == ConnStatus::Disconnected || status == ConnStatus::Error;
}

}  // namespace davad
