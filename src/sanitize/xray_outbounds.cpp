#include "sanitize/guards.h"
#include "sanitize/xray.h"

#include "model/dartcompat.h"

#include <QJsonArray>
#include <QUrl>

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

// An ECH config list given as a query ("name+udp://host:port",
// "name+https://host/path") makes the core ask that server straight from
// this machine; a list given as data is safe.
bool isPublicEchQuery(const QString& text) {
  const qsizetype schemeEnd = text.indexOf(u"://"_s);
  if (schemeEnd < 0)
    return true;
  const qsizetype plus = text.lastIndexOf(u'+', schemeEnd);
  const QUrl url(dart::trim(text.mid(plus + 1)), QUrl::TolerantMode);
  return url.isValid() && isPublicProbeHost(url.host(QUrl::FullyDecoded));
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

// Walks objects and arrays at every depth; `rule` may take over a member (return
// true after inserting what is kept of it into `kept`), otherwise it is walked.
template <typename Rule>
QJsonValue editMembersDeep(const QJsonValue& value, const QString& path, const Rule& rule) {
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    QJsonArray kept;
    for (qsizetype i = 0; i < array.size(); ++i)
      kept.append(editMembersDeep(array.at(i), path + u"[%1]"_s.arg(i), rule));
    return kept;
  }
  if (!value.isObject())
    return value;
  const QJsonObject object = value.toObject();
  QJsonObject kept;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString memberPath = path + u'.' + it.key();
    if (!rule(it.key(), it.value(), memberPath, kept))
      kept.insert(it.key(), editMembersDeep(it.value(), memberPath, rule));
  }
  return kept;
}

QJsonValue dropKeyDeep(const QJsonValue& value, const QString& name, const QString& path,
                       Warnings* warnings) {
  return editMembersDeep(value, path,
                         [&](const QString& key, const QJsonValue&, const QString& memberPath, QJsonObject&) {
                           if (key.toLower() != name)
                             return false;
                           if (warnings)
                             warnings->append(memberPath);
                           return true;
                         });
}

// Socket options also sit under other names: TLS takes its own block for the
// ECH query ("echSockopt").
QJsonValue filterSockoptDeep(const QJsonValue& value, const QString& path, Warnings* warnings) {
  return editMembersDeep(
      value, path,
      [&](const QString& key, const QJsonValue& member, const QString& memberPath, QJsonObject& kept) {
        const QString lower = key.toLower();
        if ((lower != u"sockopt"_s && lower != u"echsockopt"_s) || !member.isObject())
          return false;
        kept.insert(key, keepKeys(member.toObject(), xr::sockopt(), memberPath, warnings));
        return true;
      });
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
