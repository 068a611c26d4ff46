#include "app/failurereconnect.h"

namespace davad {

namespace {

constexpr int kTunRetries = 2;

}  // namespace

FailureVerdict afterFailure(const FailureState& state) {
  FailureVerdict verdict{false, state.tunRetry, state.tunFailures};
  if (state.connected || (state.reconnectPending && !state.tunRetry)) {
    verdict.reconnect = !state.userStopped;
  } else if (state.userStopped) {
    if (state.tunError)
      verdict.tunRetry = false;
  } else if (state.tunError) {
    verdict.reconnect = state.tunFailures < kTunRetries;
    verdict.tunRetry = verdict.reconnect;
    ++verdict.tunFailures;
  }
  return verdict;
}

}  // namespace davad
