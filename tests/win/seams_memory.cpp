// Memory: LocalFree tells whether each block it releases was wiped first,
// by its whole size as LocalSize gives it (the system may keep more than it
// handed out) or by the bytes of the one block a row watches, then releases
// it as the system does.
#include "seams_shared.h"

#include <cstddef>

namespace lane::seams {

namespace {

Releases g_releases;
const void* g_watched = nullptr;
std::size_t g_watchedSize = 0;
int g_watchedRelease = -1;

HLOCAL WINAPI localFree(HLOCAL memory) {
  if (memory) {
    const SIZE_T size = LocalSize(memory);
    const auto* bytes = static_cast<const unsigned char*>(memory);
    bool zero = true;
    for (SIZE_T i = 0; i < size && zero; ++i)
      zero = bytes[i] == 0;
    ++(zero ? g_releases.wiped : g_releases.unwiped);
    if (memory == g_watched) {
      const auto* watched = static_cast<const unsigned char*>(memory);
      g_watchedRelease = 1;
      for (std::size_t i = 0; i < g_watchedSize; ++i) {
        if (watched[i] != 0)
          g_watchedRelease = 0;
      }
      g_watched = nullptr;
    }
  }
  return systemLocalFree(memory);
}

}  // namespace

HLOCAL systemLocalFree(HLOCAL memory) {
  static const auto system = real<HLOCAL(WINAPI*)(HLOCAL)>(L"kernel32.dll", "LocalFree");
  return system(memory);
}

void resetReleases() {
  g_releases = {};
}

Releases releases() {
  return g_releases;
}

void watchRelease(const void* block, std::size_t size) {
  g_watched = block;
  g_watchedSize = size;
  g_watchedRelease = -1;
}

int watchedRelease() {
  return g_watchedRelease;
}

}  // namespace lane::seams

extern "C" {
HLOCAL(WINAPI* __imp_LocalFree)(HLOCAL) = lane::seams::localFree;
}
