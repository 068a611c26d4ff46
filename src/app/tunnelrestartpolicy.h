#pragma once

#include <QtGlobal>

namespace davad {

// How long the tunnel check's restarts count together, in ms.
inline constexpr qint64 kTunnelRestartWindowMs = 10 * 60 * 1000;

// What a tunnel check that failed twice in a row leads to.
struct TunnelVerdict {
  enum Action { Restart, GiveUp, Nothing };
  Action action = Nothing;
  int restarts = 0;        // the restarts counted from now on
  qint64 windowStart = 0;  // ms since the epoch
};

// After at most two restarts within the window the server itself is blamed,
// once; a failure after the window has passed restarts again.
TunnelVerdict nextTunnelVerdict(int restarts, qint64 windowStart, qint64 now);

}  // namespace davad
