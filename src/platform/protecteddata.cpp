#include "platform/protecteddata.h"

#include <QByteArrayView>
#include <algorithm>
#include <optional>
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

QByteArray unprotectData(const QByteArray& data, bool* ok) {
  if (ok)
    *ok = false;
  if (data.startsWith(kPlainTag)) {
    if (ok)
      *ok = true;
    return data.mid(kPlainTag.size());
  }
  if (!data.startsWith(kSealedTag))
    return {};
  std::optional<os::Bytes> plain =
      os::unprotectForUser(bytesOf(QByteArrayView(data).sliced(kSealedTag.size())));
  if (!plain)
    return {};
  QByteArray result(reinterpret_cast<const char*>(plain->data()), static_cast<qsizetype>(plain->size()));
  // The store's secrets should not linger in freed memory.
  std::fill(plain->begin(), plain->end(), static_cast<unsigned char>(0));
  if (ok)
    *ok = true;
  return result;
}

}  // namespace davad::platform
