#include "import/jsonconfigs.h"

#include "import/singboxitem.h"
#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/textcut.h"
#include "model/util_ids.h"
#include "model/util_lists.h"
#include "model/util_text.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

QString firstNonNull(const QJsonValue& first, const QJsonValue& second, const QString& fallback) {
  if (!dart::isNull(first))
    return dart::toString(first);
  if (!dart::isNull(second))
    return dart::toString(second);
  return fallback;
}

bool hasStringMember(const QJsonValue& list, QLatin1StringView key) {
  for (const QJsonObject& object : objectsOf(list)) {
    if (object.value(key).isString())
      return true;
  }
  return false;
}

// --- Xray ---

const QSet<QString>& xrayServiceProtocols() {
  static const QSet<QString> protocols = {u"freedom"_s, u"blackhole"_s, u"dns"_s, u"loopback"_s};
  return protocols;
}

QString xrayTransportName(const QString& network) {
  static const QHash<QString, QString> aliases = {
      {u"raw"_s, u"tcp"_s}, {u"h2"_s, u"http"_s}, {u"splithttp"_s, u"xhttp"_s}, {u"mkcp"_s, u"kcp"_s}};
  return aliases.value(network, network);
}

std::optional<QJsonObject> firstObjectOf(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  if (!array.isEmpty() && array.first().isObject())
    return array.first().toObject();
  return std::nullopt;
}

std::optional<QJsonObject> xrayServerEntry(const QJsonObject& settings) {
  if (auto entry = firstObjectOf(settings.value("vnext"_L1)))
    return entry;
  if (auto entry = firstObjectOf(settings.value("servers"_L1)))
    return entry;
  if (!dart::isNull(settings.value("address"_L1)))
    return settings;
  return std::nullopt;
}

qint64 xrayPort(const QJsonValue& port) {
  if (port.isDouble())
    return dart::numToInt(port);
  return dart::intTryParse(dart::toString(port)).value_or(0);
}

struct XrayEndpoint {
  QString server;
  qint64 port = 0;
};

XrayEndpoint xrayEndpoint(const QJsonObject& outbound) {
  XrayEndpoint result;
  const QJsonValue settingsValue = outbound.value("settings"_L1);
  if (!settingsValue.isObject())
    return result;
  const QJsonObject settings = settingsValue.toObject();
  if (const auto entry = xrayServerEntry(settings)) {
    result.server = firstNonNull(entry->value("address"_L1), QJsonValue(), QString());
    result.port = xrayPort(entry->value("port"_L1));
  }
  if (result.server.isEmpty()) {
    if (const auto peer = firstObjectOf(settings.value("peers"_L1))) {
      const QString endpoint = firstNonNull(peer->value("endpoint"_L1), QJsonValue(), QString());
      const qsizetype colon = endpoint.lastIndexOf(u':');
      if (colon > 0) {
        result.server = endpoint.left(colon);
        result.port = dart::intTryParse(endpoint.mid(colon + 1)).value_or(0);
      }
    }
  }
  return result;
}

// --- sing-box ---

const QSet<QString>& sbServiceTypes() {
  static const QSet<QString> types = {u"direct"_s, u"block"_s, u"dns"_s, u"selector"_s, u"urltest"_s};
  return types;
}

QString sbName(const QString& tag, const QString& server, int port, const QString& fallback) {
  QString name = sanitizeName(tag);
  if (name.isEmpty())
    name = server.isEmpty() ? fallback : server + u':' + QString::number(port);
  return cutText(name, Profile::maxNameChars);
}

int sbPort(const QJsonValue& port) {
  return port.isDouble() ? dart::toInt32(dart::numToInt(port)) : 0;
}

// sing-box fails every connection through a detour to a direct outbound
// without dial options (older versions took it as "dial directly", which
// is what no detour does).
void dropEmptyDirectDetour(QJsonObject& item, const QHash<QString, QJsonObject>& byTag) {
  const QJsonValue detour = item.value("detour"_L1);
  const auto found = byTag.constFind(detour.toString());
  if (!detour.isString() || found == byTag.constEnd() || found->value("type"_L1) != "direct"_L1)
    return;
  for (auto it = found->begin(); it != found->end(); ++it)
    if (it.key() != "type"_L1 && it.key() != "tag"_L1)
      return;
  item.remove("detour"_L1);
}

// The longest detour chain a profile carries; real chains have two or three links.
constexpr int kMaxDetourChain = 8;

// The outbounds of one configuration by tag, each cleaned as a chain link at
// most once however many chains pass through it.
class DetourLinks {
 public:
  explicit DetourLinks(const QList<QJsonObject>& outbounds) {
    for (const QJsonObject& outbound : outbounds)
      m_asGiven.insert(dart::toString(outbound.value("tag"_L1)), outbound);
    m_byTag = m_asGiven;
    for (auto it = m_byTag.begin(); it != m_byTag.end(); ++it)
      dropEmptyDirectDetour(*it, m_asGiven);
  }

  // The item as imported: without a detour to an empty direct outbound.
  QJsonObject withoutEmptyDetour(QJsonObject item) const {
    dropEmptyDirectDetour(item, m_asGiven);
    return item;
  }

  // Follows "detour" through the outbounds as they were before cleaning; an
  // unknown tag, a loop or a non-string ends the chain.
  QJsonArray chainOf(const QJsonObject& item) {
    QJsonArray chain;
    QSet<QString> seen{dart::toString(item.value("tag"_L1))};
    QJsonValue next = item.value("detour"_L1);
    while (next.isString()) {
      const QString tag = next.toString();
      const auto found = m_byTag.constFind(tag);
      if (found == m_byTag.constEnd() || seen.contains(tag))
        break;
      if (chain.size() == kMaxDetourChain)
        throw SingboxSanitizeError(
            u"sing-box: цепочка detour из более чем %1 серверов не поддерживается"_s.arg(kMaxDetourChain));
      seen.insert(tag);
      chain.append(cleanedLink(tag, *found));
      next = found->value("detour"_L1);
    }
    return chain;
  }

 private:
  QJsonObject cleanedLink(const QString& tag, const QJsonObject& outbound) {
    if (const auto refusal = m_refusals.constFind(tag); refusal != m_refusals.constEnd())
      throw SingboxSanitizeError(*refusal);
    if (const auto link = m_cleaned.constFind(tag); link != m_cleaned.constEnd())
      return *link;
    try {
      return *m_cleaned.insert(tag, sanitizeSingboxItem(outbound, false, true).second);
    } catch (const SingboxSanitizeError& error) {
      m_refusals.insert(tag, error.message);
      throw;
    }
  }

  QHash<QString, QJsonObject> m_asGiven;
  QHash<QString, QJsonObject> m_byTag;  // as given, less detours to empty direct outbounds
  QHash<QString, QJsonObject> m_cleaned;
  QHash<QString, QString> m_refusals;
};

std::optional<Profile> sbProfile(const QJsonObject& item, bool isEndpoint, const QString& groupId,
                                 DetourLinks& links) {
  const QString type = dart::toString(item.value("type"_L1));
  if (!isEndpoint && sbServiceTypes().contains(type))
    return std::nullopt;

  const QJsonObject withoutEmptyDetour = links.withoutEmptyDetour(item);
  const auto [section, cleaned] = sanitizeSingboxItem(withoutEmptyDetour, isEndpoint, false);
  const QJsonArray chain = links.chainOf(withoutEmptyDetour);

  Profile profile;
  profile.groupId = groupId;
  const QJsonValue tag = item.value("tag"_L1);
  if (isEndpoint) {
    const QList<QJsonObject> peers = objectsOf(item.value("peers"_L1));
    const QJsonObject peer = peers.isEmpty() ? QJsonObject() : peers.first();
    profile.server = firstNonNull(peer.value("address"_L1), QJsonValue(), QString());
    profile.port = sbPort(peer.value("port"_L1));
    profile.id =
        hashId(groupId + "|sbep|"_L1 + dart::toString(tag) + u'|' + dart::toString(peer.value("address"_L1)) +
               u'|' + dart::toString(peer.value("port"_L1)));
    profile.name = sbName(firstNonNull(tag, peer.value("address"_L1), u"WireGuard"_s), profile.server,
                          profile.port, u"WireGuard"_s);
    profile.protocol = proto::wireguard;
  } else {
    QJsonObject source = item;
    if (type == "wireguard"_L1 && dart::isNull(item.value("server"_L1))) {
      const QList<QJsonObject> peers = objectsOf(item.value("peers"_L1));
      if (!peers.isEmpty())
        source = peers.first();
    }
    profile.server = firstNonNull(source.value("server"_L1), QJsonValue(), QString());
    profile.port = sbPort(source.value("server_port"_L1));
    profile.id =
        hashId(groupId + "|sb|"_L1 + dart::toString(tag) + u'|' + dart::toString(item.value("server"_L1)) +
               u'|' + dart::toString(item.value("server_port"_L1)) + u'|' + type);
    profile.name =
        sbName(firstNonNull(tag, item.value("server"_L1), type), profile.server, profile.port, type);
    profile.protocol = type;
  }
  CustomConfig custom;
  custom.core = CoreKind::SingBox;
  custom.kind = section;
  custom.json = cleaned;
  if (!chain.isEmpty())
    custom.deps = chain;
  profile.custom = custom;
  return profile;
}

QString refusalMessage(const QString& message, const QJsonObject& item) {
  const QJsonValue tag = item.value("tag"_L1);
  const QString name = tag.isString() ? sanitizeName(tag.toString()) : QString();
  return name.isEmpty() ? message : message + u" («"_s + name + u"»)"_s;
}

}  // namespace

bool isXrayConfig(const QJsonObject& config) {
  return hasStringMember(config.value("outbounds"_L1), "protocol"_L1);
}

std::optional<Profile> profileFromXrayConfig(const QJsonObject& config, const QString& groupId, int index) {
  std::optional<QJsonObject> main;
  for (const QJsonObject& outbound : objectsOf(config.value("outbounds"_L1))) {
    if (!xrayServiceProtocols().contains(dart::toString(outbound.value("protocol"_L1)))) {
      main = outbound;
      break;
    }
  }
  if (!main)
    return std::nullopt;

  const XrayEndpoint endpoint = xrayEndpoint(*main);
  Profile profile;
  profile.protocol = dart::toString(main->value("protocol"_L1));

  const QJsonValue stream = main->value("streamSettings"_L1);
  if (stream.isObject()) {
    const QJsonObject streamSettings = stream.toObject();
    const QJsonValue security = streamSettings.value("security"_L1);
    // Built in place: GCC 12 at -O2 takes the unset parts of a moved-in
    // record for uninitialised reads.
    if (security.isString() && security.toString() == "reality"_L1)
      profile.tls.emplace().pbk = u"json"_s;
    else if (security.isString() && security.toString() == "tls"_L1)
      profile.tls.emplace();
    const QString network =
        xrayTransportName(firstNonNull(streamSettings.value("network"_L1), QJsonValue(), u"tcp"_s));
    if (network != "tcp"_L1) {
      TransportOptions transport;
      transport.type = network;
      profile.transport = transport;
    }
  }

  const QString portText = QString::number(endpoint.port);
  const QJsonValue remarks = config.value("remarks"_L1);
  QString name = remarks.isString() ? sanitizeName(remarks.toString()) : QString();
  if (name.isEmpty()) {
    name = endpoint.server.isEmpty() ? u"Xray #"_s + QString::number(index + 1)
                                     : endpoint.server + u':' + portText;
  }

  profile.id = hashId(groupId + "|xray|"_L1 + name + u'|' + endpoint.server + u'|' + portText + u'|' +
                      QString::number(index));
  profile.groupId = groupId;
  // Cut after the id, which keeps the whole name as earlier versions did.
  profile.name = cutText(name, Profile::maxNameChars);
  profile.server = endpoint.server;
  profile.port = dart::toInt32(endpoint.port);
  CustomConfig custom;
  custom.core = CoreKind::Xray;
  custom.kind = u"config"_s;
  custom.json = config;
  profile.custom = custom;
  return profile;
}

bool isSingboxConfig(const QJsonObject& config) {
  return hasStringMember(config.value("outbounds"_L1), "type"_L1) || config.value("endpoints"_L1).isArray();
}

QList<Profile> profilesFromSingboxConfig(const QJsonObject& config, const QString& groupId,
                                         QList<QString>* warnings) {
  const QList<QJsonObject> outbounds = objectsOf(config.value("outbounds"_L1));
  DetourLinks links(outbounds);

  QList<Profile> profiles;
  const auto importItem = [&](const QJsonObject& item, bool isEndpoint) {
    try {
      if (auto profile = sbProfile(item, isEndpoint, groupId, links))
        profiles.append(*std::move(profile));
    } catch (const SingboxSanitizeError& error) {
      if (warnings)
        warnings->append(refusalMessage(error.message, item));
    }
  };
  for (const QJsonObject& outbound : outbounds)
    importItem(outbound, false);
  for (const QJsonObject& endpoint : objectsOf(config.value("endpoints"_L1)))
    importItem(endpoint, true);
  return profiles;
}

}  // namespace davad
