#include "platform/os/dpapi.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/simcontrol.h"

// The stand-in seals bytes into a tagged envelope bound to the user id, with a
// digest over tag, user and payload: a changed byte or another user fails.
namespace davad::os {

namespace {

constexpr unsigned char kTag[] = {'S', 'I', 'M', 'D', 'P', 'A', 'P', 'I'};
constexpr std::size_t kUidSize = 4;
constexpr std::size_t kDigestSize = 8;

std::uint32_t protectionUid() {
  return sim::readNumber(sim::kProtectionUid).value_or(getuid());
}

constexpr std::uint64_t kDigestStart = 14695981039346656037ull;

// FNV-1a, 64 bits: enough to notice damage in a test double.
std::uint64_t digestStep(std::uint64_t hash, unsigned char byte) {
  return (hash ^ byte) * 1099511628211ull;
}

std::uint64_t digestOf(std::span<const unsigned char> bytes) {
  std::uint64_t hash = kDigestStart;
  for (unsigned char byte : bytes)
    hash = digestStep(hash, byte);
  return hash;
}

void appendBigEndian(Bytes& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = size; i-- > 0;)
    out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t readBigEndian(std::span<const unsigned char> bytes) {
  std::uint64_t value = 0;
  for (unsigned char byte : bytes)
    value = (value << 8) | byte;
  return value;
}

}  // namespace

bool protectForUser(std::span<const unsigned char> plain, const SealedRoom& room) {
  if (!room || sim::flag("dpapi-fail"))
    return false;
  Bytes header(std::begin(kTag), std::end(kTag));
  appendBigEndian(header, protectionUid(), kUidSize);
  unsigned char* out = room(header.size() + plain.size() + kDigestSize);
  if (!out)
    return false;
  out = std::copy(header.begin(), header.end(), out);
  // Copied as the digest goes over it: a large store is read once.
  std::uint64_t hash = digestOf(header);
  for (unsigned char byte : plain) {
    *out++ = byte;
    hash = digestStep(hash, byte);
  }
  Bytes digest;
  appendBigEndian(digest, hash, kDigestSize);
  std::copy(digest.begin(), digest.end(), out);
  return true;
}

bool unprotectForUser(std::span<const unsigned char> sealed, const OpenedReader& read) {
  constexpr std::size_t header = sizeof kTag + kUidSize;
  if (!read || sealed.size() < header + kDigestSize ||
      !std::equal(std::begin(kTag), std::end(kTag), sealed.begin()))
    return false;
  const auto body = sealed.first(sealed.size() - kDigestSize);
  if (readBigEndian(sealed.last(kDigestSize)) != digestOf(body) ||
      readBigEndian(body.subspan(sizeof kTag, kUidSize)) != protectionUid())
    return false;
  read(body.subspan(header));
  return true;
}

void sim::setProtectionUid(std::optional<std::uint32_t> uid) {
  writeNumber(kProtectionUid, uid);
}

}  // namespace davad::os
