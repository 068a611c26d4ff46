#include "runtime/delaysamples.h"

#include <algorithm>
#include <limits>

namespace davad {

DelayStep takeReply(DelaySamples& samples, bool success, qint64 elapsedMs) {
  if (success) {
    const int ms = static_cast<int>(std::clamp<qint64>(elapsedMs, 1, std::numeric_limits<int>::max()));
    if (samples.best == -1 || samples.best > ms)
      samples.best = ms;
    ++samples.samples;
    return samples.samples >= 2 ? DelayStep{DelayStep::Finish, samples.best} : DelayStep{DelayStep::Request};
  }
  if (samples.best != -1)
    return {DelayStep::Finish, samples.best};
  if (samples.retried)
    return {DelayStep::Finish, -1};
  samples.retried = true;
  return {DelayStep::Retry};
}

int requestTimeoutMs(const DelaySamples& samples) {
  return samples.best == -1 && !samples.retried ? 3000 : 4500;
}

}  // namespace davad
