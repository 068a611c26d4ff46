#include "import/links_p.h"
#include "model/util_lists.h"
#include "model/util_numbers.h"
#include "model/util_text.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

// An address without a prefix length names a single host.
QString withPrefix(const QString& address) {
  if (address.contains(QLatin1Char('/')))
    return address;
  return address + (address.contains(QLatin1Char(':')) ? u"/128"_s : u"/32"_s);
}

std::optional<QJsonArray> reservedBytes(const std::optional<QString>& text) {
  const QStringList items = splitList(text).value_or(QStringList());
  if (items.size() != 3)
    return std::nullopt;
  QJsonArray bytes;
  for (const QString& item : items) {
    const auto value = parseBoundedInt(item, 0, 255);
    if (!value)
      return std::nullopt;
    bytes.append(*value);
  }
  return bytes;
}

}  // namespace

Profile parseWireguard(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  const std::optional<QString> privateKey =
      uri.userInfo.isEmpty() ? uri.q({u"privatekey"_s, u"privateKey"_s}) : safeDecode(uri.userInfo);
  const std::optional<QString> publicKey = uri.q({u"publickey"_s, u"publicKey"_s, u"peer"_s});
  if (!privateKey || !publicKey)
    throw FormatError(u"WireGuard: нужны приватный ключ и публичный ключ сервера"_s);
  const QStringList addresses =
      splitList(uri.q({u"address"_s, u"ip"_s})).value_or(QStringList{u"10.0.0.2/32"_s});

  Profile p = base(proto::wireguard, uri);
  QJsonArray local;
  for (const QString& address : addresses)
    local.append(withPrefix(address));
  p.opts.insert(u"privateKey"_s, *privateKey);
  p.opts.insert(u"peerPublicKey"_s, *publicKey);
  p.opts.insert(u"localAddress"_s, local);
  if (const auto psk = uri.q({u"presharedkey"_s, u"preSharedKey"_s, u"psk"_s}))
    p.opts.insert(u"preSharedKey"_s, *psk);
  if (const auto mtu = parseBoundedInt(uri.q({u"mtu"_s}), 576, 9000))
    p.opts.insert(u"mtu"_s, *mtu);
  if (const auto reserved = reservedBytes(uri.q({u"reserved"_s})))
    p.opts.insert(u"reserved"_s, *reserved);
  return p;
}

}  // namespace davad::links
