#include "app/tunnelrestartpolicy.h"

namespace davad {

TunnelVerdict nextTunnelVerdict(int restarts, qint64 windowStart, qint64 now) {
  if (restarts <= 0 || now - windowStart > kTunnelRestartWindowMs)
    return {TunnelVerdict::Restart, 1, now};
  if (restarts == 1)
    return {TunnelVerdict::Restart, 2, now};
  if (restarts == 2)
    return {TunnelVerdict::GiveUp, 3, windowStart};
  return {TunnelVerdict::Nothing, restarts, windowStart};
}

}  // namespace davad
