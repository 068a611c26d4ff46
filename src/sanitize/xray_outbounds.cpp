#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include "model/dart_text.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

namespace xr {

const KeyTable& outbound() {
  static const KeyTable table = keySet({"protocol", "tag", "settings", "streamsettings", "mux",
                                        "proxysettings", "targetstrategy", "domainstrategy"});
  return table;
}

const KeyTable& stream() {
  static const KeyTable table =
      keySet({"network", "security", "tlssettings", "realitysettings", "rawsettings", "tcpsettings",
              "kcpsettings", "wssettings", "httpsettings", "grpcsettings", "httpupgradesettings",
              "xhttpsettings", "splithttpsettings", "quicsettings", "hysteriasettings", "sockopt",
              "finalmask", "udpmasks", "tcpmasks"});
  return table;
}

const KeyTable& sockopt() {
  static const KeyTable table =
      keySet({"domainstrategy", "interface", "tcpfastopen", "tcpkeepaliveidle", "tcpkeepaliveinterval",
              "tcpnodelay", "dialerproxy", "happyeyeballs", "tcpmptcp"});
  return table;
}

const KeyTable& proxySettings() {
  static const KeyTable table = keySet({"tag", "transportlayer"});
  return table;
}

const KeyTable& mux() {
  static const KeyTable table = keySet({"enabled", "concurrency", "xudpconcurrency", "xudpproxyudp443"});
  return table;
}

}  // namespace xr

const KeyTable& xrayOutboundProtocols() {
  static const KeyTable table = keySet({"vless", "vmess", "trojan", "shadowsocks", "socks", "http",
                                        "wireguard", "hysteria", "freedom", "blackhole", "dns", "loopback"});
  return table;
}

const KeyTable& addrKeys() {
  static const KeyTable table = keySet({"address", "endpoint", "server"});
  return table;
}

// A server address that names a Unix socket or a file instead of a host.
bool isLocalSocketAddress(const QString& address) {
  const QString text = dart::trim(address);
  return text.startsWith(u'/') || text.startsWith(u'@') || text.startsWith(u'\\') ||
         text.contains(QChar(0)) || looksLikePath(text);
}

bool isDomainSocketNetwork(const QString& network) {
  const QString lower = dart::toLower(network);
  return lower == u"domainsocket"_s || lower == u"ds"_s;
}

// Whether the server of "name+udp://host:port", "name+https://host/path",
// the same without "name+", or a bare "host:port" lies outside the local network.
bool isPublicQueryServer(const QString& text) {
  const qsizetype schemeEnd = text.indexOf(u"://"_s);
  if (schemeEnd < 0) {
    const QString bare = dart::trim(text);
    return QHostAddress(bare).isNull() ? isPublicQueryServer(u"udp://"_s + bare) : isPublicProbeHost(bare);
  }
  const qsizetype plus = text.lastIndexOf(u'+', schemeEnd);
  const QUrl url(dart::trim(text.mid(plus + 1)), QUrl::TolerantMode);
  return url.isValid() && isPublicProbeHost(url.host(QUrl::FullyDecoded));
}

// An ECH config list given as a query makes the core ask that server straight
// from this machine; a list given as data is safe.
bool isPublicEchQuery(const QString& text) {
  return !text.contains(u"://"_s) || isPublicQueryServer(text);
}

// The resolvers of a DNS mask ("finalmask") get their queries from the core
// itself, like the encrypted DNS servers.
bool hasPrivateResolver(const QJsonValue& resolvers) {
  const QList<QString> texts = textsOf(resolvers);
  return !std::all_of(texts.begin(), texts.end(), isPublicQueryServer);
}

bool checkXrayOutboundTree(const QJsonValue& value, QString* error) {
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
      if (!checkXrayOutboundTree(element, error))
        return false;
    }
    return true;
  }
  if (!value.isObject())
    return true;
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key().toLower();
    const QJsonValue member = it.value();
    if (key == u"redirect"_s)
      return refuse(error, u"Поле redirect в исходящих Xray запрещено"_s);
    if (key == u"dssettings"_s)
      return refuse(error, u"Транспорт domainsocket в Xray запрещён"_s);
    if (key == u"kernelmode"_s && member.isBool() && member.toBool())
      return refuse(error, u"Поле kernelMode в исходящих Xray запрещено"_s);
    // Xray also reads "ds" as the domain-socket transport.
    if (key == u"network"_s && isDomainSocketNetwork(member.toString()))
      return refuse(error, u"Транспорт domainsocket в Xray запрещён"_s);
    if (key == u"resolvers"_s && hasPrivateResolver(member))
      return refuse(error, u"Недопустимый адрес DNS-сервера Xray"_s);
    if (member.isString()) {
      if (addrKeys().contains(key) && isLocalSocketAddress(member.toString()))
        return refuse(error, u"Недопустимый адрес исходящего Xray"_s);
      if (key == u"echconfiglist"_s && !isPublicEchQuery(member.toString()))
        return refuse(error, u"Недопустимый адрес запроса ECH Xray"_s);
      continue;
    }
    if (!checkXrayOutboundTree(member, error))
      return false;
  }
  return true;
}

// Walks objects and arrays at every depth. `rule(key, member, parentPath)`
// may take over a member: it returns the member's new value, or an undefined
// one to drop it; otherwise the member is walked. Returns nothing when no
// member changed, so that untouched branches are not copied.
template <typename Rule>
std::optional<QJsonValue> editedMembersDeep(const QJsonValue& value, const QString& path, const Rule& rule) {
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    std::optional<QJsonArray> changed;
    for (qsizetype i = 0; i < array.size(); ++i) {
      const QJsonValue element = array.at(i);
      if (!element.isObject() && !element.isArray())
        continue;
      if (std::optional<QJsonValue> edited = editedMembersDeep(element, path + u"[%1]"_s.arg(i), rule)) {
        if (!changed)
          changed = array;
        changed->replace(i, *edited);
      }
    }
    return changed ? std::optional<QJsonValue>(*changed) : std::nullopt;
  }
  if (!value.isObject())
    return std::nullopt;
  const QJsonObject object = value.toObject();
  std::optional<QJsonObject> changed;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QJsonValue member = it.value();
    std::optional<QJsonValue> edited = rule(it.key(), member, path);
    if (!edited && (member.isObject() || member.isArray()))
      edited = editedMembersDeep(member, path + u'.' + it.key(), rule);
    if (!edited)
      continue;
    if (!changed)
      changed = object;
    if (edited->isUndefined())
      changed->remove(it.key());
    else
      changed->insert(it.key(), *edited);
  }
  return changed ? std::optional<QJsonValue>(*changed) : std::nullopt;
}

QJsonValue dropKeyDeep(const QJsonValue& value, const QString& name, const QString& path,
                       Warnings* warnings) {
  const auto drop = [&](const QString& key, const QJsonValue&,
                        const QString& parentPath) -> std::optional<QJsonValue> {
    if (!lowerEquals(key, name))
      return std::nullopt;
    if (warnings)
      warnings->append(parentPath + u'.' + key);
    return QJsonValue(QJsonValue::Undefined);
  };
  return editedMembersDeep(value, path, drop).value_or(value);
}

// Socket options also sit under other names: TLS takes its own block for the
// ECH query ("echSockopt").
QJsonValue filterSockoptDeep(const QJsonValue& value, const QString& path, Warnings* warnings) {
  const auto filter = [&](const QString& key, const QJsonValue& member,
                          const QString& parentPath) -> std::optional<QJsonValue> {
    if ((!lowerEquals(key, u"sockopt"_s) && !lowerEquals(key, u"echsockopt"_s)) || !member.isObject())
      return std::nullopt;
    return keepKeys(member.toObject(), xr::sockopt(), parentPath + u'.' + key, warnings);
  };
  return editedMembersDeep(value, path, filter).value_or(value);
}

QJsonObject rewriteOutbound(const QJsonObject& element, qsizetype index, Warnings* warnings) {
  const QString path = u"outbounds[%1]"_s.arg(index);
  QJsonObject outbound = keepKeys(element, xr::outbound(), path, warnings);
  const QString settings = keyCI(outbound, u"settings"_s);
  if (!settings.isNull())
    outbound.insert(settings,
                    dropKeyDeep(outbound.value(settings), u"reverse"_s, path + u".settings"_s, warnings));
  editObject(outbound, u"streamsettings"_s, [&](const QJsonObject& stream) {
    const QString streamPath = path + u".streamSettings"_s;
    return filterSockoptDeep(keepKeys(stream, xr::stream(), streamPath, warnings), streamPath, warnings)
        .toObject();
  });
  editObject(outbound, u"proxysettings"_s, [&](const QJsonObject& proxy) {
    return keepKeys(proxy, xr::proxySettings(), path + u".proxySettings"_s, warnings);
  });
  editObject(outbound, u"mux"_s,
             [&](const QJsonObject& mux) { return keepKeys(mux, xr::mux(), path + u".mux"_s, warnings); });
  return outbound;
}

}  // namespace

bool checkXrayOutbounds(const QJsonObject& config, QString* error) {
  const QJsonValue outbounds = valueCI(config, u"outbounds"_s);
  if (!outbounds.isArray())
    return true;
  const QJsonArray list = outbounds.toArray();
  for (const QJsonValue& element : list) {
    const QJsonObject outbound = element.toObject();
    const QString protocol = dart::toLower(valueCI(outbound, u"protocol"_s).toString());
    if (!xrayOutboundProtocols().contains(protocol))
      return refuse(error, u"Недопустимый тип сервера Xray: %1"_s.arg(quoted(protocol)));
    if (!checkXrayOutboundTree(outbound, error))
      return false;
  }
  return true;
}

void rewriteXrayOutbounds(QJsonObject& config, Warnings* warnings) {
  editArray(config, u"outbounds"_s, [&](const QJsonObject& outbound, qsizetype index) {
    return rewriteOutbound(outbound, index, warnings);
  });
}

}  // namespace davad::detail
