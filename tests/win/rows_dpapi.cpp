#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/dpapi.h"
#include "runner.h"
#include "seams.h"

using davad::os::Bytes;

namespace {

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::optional<Bytes> unprotectForUser(const Bytes& sealed) {
  Bytes plain;
  if (!davad::os::unprotectForUser(sealed,
                                   [&plain](auto opened) { plain.assign(opened.begin(), opened.end()); }))
    return std::nullopt;
  return plain;
}

std::optional<Bytes> protectForUser(const Bytes& plain) {
  Bytes sealed;
  const bool done = davad::os::protectForUser(plain, [&sealed](std::size_t size) {
    sealed.resize(size);
    return sealed.data();
  });
  return done ? std::optional<Bytes>(sealed) : std::nullopt;
}

void sealedDataOpens(lane::Check& check) {
  const Bytes inputs[] = {Bytes(), bytesOf("x"), bytesOf("{\"version\":1}"), Bytes(70000, 0xA5)};
  for (const Bytes& plain : inputs) {
    const std::string size = std::to_string(plain.size()) + " bytes";
    const auto sealed = protectForUser(plain);
    if (!check.expect(sealed.has_value(), "sealing " + size + " was refused"))
      continue;
    check.expect(*sealed != plain, "sealing " + size + " left them as they were");
    const auto opened = unprotectForUser(*sealed);
    check.expect(opened == plain, "opening " + size + " did not give them back");
  }
}

void damagedDataIsRefused(lane::Check& check) {
  const auto sealed = protectForUser(bytesOf("the store of the user"));
  if (!check.expect(sealed.has_value() && sealed->size() > 2, "sealing was refused"))
    return;
  // In the sealed data and its signature, which every implementation checks.
  Bytes flipped = *sealed;
  flipped[flipped.size() - flipped.size() / 4] ^= 0x01;
  check.expect(!unprotectForUser(flipped), "a blob with a flipped byte opened");
  Bytes last = *sealed;
  last.back() ^= 0x80;
  check.expect(!unprotectForUser(last), "a blob with its last byte flipped opened");
  check.expect(!unprotectForUser(Bytes(sealed->begin(), sealed->end() - 1)), "a blob one byte short opened");
  check.expect(!unprotectForUser(Bytes(sealed->begin(), sealed->begin() + sealed->size() / 2)),
               "half a blob opened");
  check.expect(!unprotectForUser(Bytes()), "an empty blob opened");
}

// What LocalFree saw while `act` ran, and whether `act` threw.
struct Road {
  bool threw = false;
  lane::seams::Releases releases;
};

template <typename Act>
Road walk(Act act) {
  Road road;
  lane::seams::resetReleases();
  try {
    act();
  } catch (const std::runtime_error&) {
    road.threw = true;
  }
  road.releases = lane::seams::releases();
  return road;
}

// The system's copy of the store's bytes is wiped and released whatever the
// caller's writer or reader does.
void systemCopyIsWipedOnEveryRoad(lane::Check& check) {
  const Bytes plain = bytesOf("{\"servers\":[\"secret\"]}");
  const auto expectWiped = [&check](const Road& road, const std::string& what) {
    check.expect(road.releases.wiped >= 1 && road.releases.unwiped == 0,
                 what + ": " + std::to_string(road.releases.wiped) + " wiped and " +
                     std::to_string(road.releases.unwiped) + " unwiped releases");
  };

  Road road = walk([&] {
    davad::os::protectForUser(plain, [](std::size_t) -> unsigned char* { throw std::runtime_error("full"); });
  });
  check.expect(road.threw, "a throwing writer's exception was lost");
  expectWiped(road, "a throwing writer");

  bool sealed = true;
  road = walk([&] { sealed = davad::os::protectForUser(plain, [](std::size_t) { return nullptr; }); });
  check.expect(!sealed, "sealing into no place succeeded");
  expectWiped(road, "a writer with no place");
  check.expect(!davad::os::protectForUser(plain, {}), "sealing without a writer succeeded");

  const auto blob = protectForUser(plain);
  if (!check.expect(blob.has_value(), "sealing was refused"))
    return;
  // The system's block may be larger than the bytes it opened: those are watched.
  const auto watchedReader = [](auto afterWatching) {
    return [afterWatching](std::span<const unsigned char> opened) {
      lane::seams::watchRelease(opened.data(), opened.size());
      afterWatching();
    };
  };
  const auto expectWatchedWiped = [&check](const char* what) {
    check.expect(
        lane::seams::watchedRelease() == 1,
        std::string(what) + (lane::seams::watchedRelease() < 0 ? ": the opened bytes were not freed"
                                                               : ": the opened bytes were not wiped"));
  };
  road = walk([&] {
    davad::os::unprotectForUser(*blob, watchedReader([] { throw std::runtime_error("no room"); }));
  });
  check.expect(road.threw, "a throwing reader's exception was lost");
  expectWatchedWiped("a throwing reader");
  check.expect(!davad::os::unprotectForUser(*blob, {}), "opening without a reader succeeded");

  davad::os::unprotectForUser(*blob, watchedReader([] {}));
  expectWatchedWiped("a reader that returns");
}

const bool registered = lane::addRows({
    {"dpapi: sealed data opens again, empty data included", sealedDataOpens},
    {"dpapi: a flipped byte or a cut blob is refused", damagedDataIsRefused},
    {"dpapi: the system's copy is wiped and freed on every road", systemCopyIsWipedOnEveryRoad},
});

}  // namespace
