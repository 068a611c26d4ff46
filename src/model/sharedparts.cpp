#include "model/sharedparts.h"

namespace davad {

void shareEqualParts(QList<Profile>& profiles) {
  PartSharer sharer;
  for (Profile& profile : profiles)
    sharer.share(profile);
}

}  // namespace davad
