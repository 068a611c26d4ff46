#include "platform/protecteddata.h"

#include <QByteArrayView>
#include <algorithm>
#include <span>

#include "platform/os/dpapi.h"

namespace davad::platform {

namespace {

constexpr QByteArrayView kSealedTag("DPAPI1");
constexpr QByteArrayView kPlainTag("PLAIN1");

std::span<const unsigned char> bytesOf(QByteArrayView bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QByteArray protectData(const QByteArray& plain) {
  QByteArray envelope;
  const bool sealed = os::protectForUser(bytesOf(plain), [&envelope](std::size_t size) {
    // Sized without filling: the sealed bytes are written straight into it.
    envelope.resize(kSealedTag.size() + static_cast<qsizetype>(size));
    std::copy(kSealedTag.begin(), kSealedTag.end(), envelope.data());
    return reinterpret_cast<unsigned char*>(envelope.data() + kSealedTag.size());
  });
  if (!sealed)
    return {};
  return envelope;
}

bool readProtectedData(QByteArrayView data, const std::function<void(QByteArrayView plain)>& read) {
  if (data.startsWith(kPlainTag)) {
    read(data.sliced(kPlainTag.size()));
    return true;
  }
  if (!data.startsWith(kSealedTag))
    return false;
  return os::unprotectForUser(bytesOf(data.sliced(kSealedTag.size())), [&read](auto plain) {
    read(QByteArrayView(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(plain.size())));
  });
}

QByteArray unprotectData(const QByteArray& data, bool* ok) {
  QByteArray plain;
  const bool opened =
      readProtectedData(data, [&plain](QByteArrayView bytes) { plain = bytes.toByteArray(); });
  if (ok)
    *ok = opened;
  return plain;
}

}  // namespace davad::platform
