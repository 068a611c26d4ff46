#include "sanitize/guards_p.h"
#include "sanitize/singbox_p.h"

#include "model/privateranges.h"

#include <QHostAddress>
#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

// The name the client gives its own TUN interface.
const QString kTunInterfaceName = u"VodevUVO"_s;

bool isWholeNumberIn(const QJsonValue& value, double low, double high) {
  if (!value.isDouble())
    return false;
  const double number = value.toDouble();
  return std::isfinite(number) && std::floor(number) == number && number >= low && number <= high;
}

bool sanitizeMixed(QJsonObject& inbound, QString* error) {
  static const QSet<QString> allowedMixed{u"type"_s,
                                          u"tag"_s,
                                          u"listen"_s,
                                          u"listen_port"_s,
                                          u"users"_s,
                                          u"sniff"_s,
                                          u"sniff_override_destination"_s};
  inbound = keepKeysLowered(inbound, allowedMixed);
  const QString listen = inbound.value(u"listen"_s).toString();
  if (!isAllowedListenAddress(listen))
    return refuse(error, u"Недопустимый адрес прослушивания sing-box"_s);
  if (!isWholeNumberIn(inbound.value(u"listen_port"_s), 1024, 65535))
    return refuse(error, u"Недопустимый порт прослушивания sing-box"_s);
  if (listen == u"0.0.0.0"_s) {
    const QString message = u"Доступ из локальной сети sing-box требует логин и пароль"_s;
    const QJsonArray users = inbound.value(u"users"_s).toArray();
    if (users.isEmpty())
      return refuse(error, message);
    for (const QJsonValue& user : users) {
      const QJsonObject login = user.toObject();
      if (!user.isObject() || valueCI(login, u"username"_s).toString().isEmpty() ||
          valueCI(login, u"password"_s).toString().isEmpty())
        return refuse(error, message);
    }
  }
  return true;
}

bool sanitizeTun(QJsonObject& inbound, QString* error) {
  static const QSet<QString> allowedTun{u"type"_s, u"tag"_s,        u"interface_name"_s, u"address"_s,
                                        u"mtu"_s,  u"auto_route"_s, u"strict_route"_s,   u"stack"_s};
  static const QSet<QString> allowedStacks{u"mixed"_s, u"system"_s, u"gvisor"_s};
  inbound = keepKeysLowered(inbound, allowedTun);
  const QString name = inbound.value(u"interface_name"_s).toString();
  if (!name.isEmpty() && name != kTunInterfaceName)
    return refuse(error, u"Недопустимое имя интерфейса TUN"_s);
  const QString stack = inbound.value(u"stack"_s).toString();
  if (!stack.isEmpty() && !allowedStacks.contains(stack))
    return refuse(error, u"Недопустимый стек TUN: %1"_s.arg(quoted(stack)));
  if (inbound.contains(u"mtu"_s) && !isWholeNumberIn(inbound.value(u"mtu"_s), 1280, 65535))
    return refuse(error, u"Недопустимый MTU интерфейса TUN"_s);
  const QJsonValue address = inbound.value(u"address"_s);
  bool addressValid = true;
  if (address.isString()) {
    addressValid = isValidTunCidr(address.toString());
  } else if (address.isArray()) {
    const QJsonArray addresses = address.toArray();
    for (const QJsonValue& entry : addresses) {
      if (!entry.isString() || !isValidTunCidr(entry.toString())) {
        addressValid = false;
        break;
      }
    }
  }
  if (!addressValid)
    return refuse(error, u"Недопустимый адрес интерфейса TUN"_s);
  return true;
}

}  // namespace

bool sanitizeSingboxInbounds(QJsonObject& config, QString* error) {
  QJsonArray inbounds = config.value(u"inbounds"_s).toArray();
  for (qsizetype i = 0; i < inbounds.size(); ++i) {
    QJsonObject inbound = inbounds.at(i).toObject();
    const QString type = valueCI(inbound, u"type"_s).toString();
    if (type == u"mixed"_s) {
      if (!sanitizeMixed(inbound, error))
        return false;
    } else if (type == u"tun"_s) {
      if (!sanitizeTun(inbound, error))
        return false;
    } else {
      return refuse(error, u"Недопустимый тип входа sing-box: %1"_s.arg(quoted(type)));
    }
    inbounds.replace(i, inbound);
  }
  config.insert(u"inbounds"_s, inbounds);
  return true;
}

bool isValidTunCidr(const QString& cidr) {
  const qsizetype slash = cidr.indexOf(u'/');
  if (slash < 1 || slash == cidr.size() - 1)
    return false;
  bool ok = false;
  const int prefix = cidr.mid(slash + 1).toInt(&ok, 10);
  if (!ok)
    return false;
  const QHostAddress address(cidr.left(slash));
  if (address.isNull() || address.isLoopback() || address.isMulticast())
    return false;
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    const quint32 ipv4 = address.toIPv4Address();
    const bool sharedSpace = (ipv4 & 0xFFC00000u) == 0x64400000u;  // 100.64.0.0/10
    return (isPrivateIpv4(ipv4) || sharedSpace) && prefix >= 24 && prefix <= 30;
  }
  return isPrivateIpv6(address.toIPv6Address().c) && prefix >= 64 && prefix <= 126;
}

}  // namespace davad::detail
