#include <optional>
#include <string>
#include <vector>

#include "platform/os/dpapi.h"
#include "runner.h"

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

const bool registered = lane::addRows({
    {"dpapi: sealed data opens again, empty data included", sealedDataOpens},
    {"dpapi: a flipped byte or a cut blob is refused", damagedDataIsRefused},
});

}  // namespace
