#include "app/fastest.h"

#include "gen/corechoice.h"

namespace davad {

const Profile* fastestProfile(const QList<Profile>& profiles, const QHash<QString, int>& latency) {
  const Profile* best = nullptr;
  int bestMs = 0;
  for (const Profile& profile : profiles) {
    const int ms = latency.value(profile.id, latency::none);
    if (ms < 0 || (best != nullptr && ms >= bestMs) || supportedCores(profile).isEmpty())
      continue;
    best = &profile;
    bestMs = ms;
  }
  return best;
}

}  // namespace davad
