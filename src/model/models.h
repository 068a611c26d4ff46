#pragma once

// The persisted records and the vocabulary the whole program shares. Absent
// values are std::optional throughout (Boxed for the large parts of a profile),
// so an absent field and a present empty one stay apart in memory and in JSON.

#include "model/boxed.h"
#include "model/corekind.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

namespace davad {

namespace proto {
inline const QString vless = QStringLiteral("vless");
inline const QString vmess = QStringLiteral("vmess");
inline const QString trojan = QStringLiteral("trojan");
inline const QString shadowsocks = QStringLiteral("shadowsocks");
inline const QString socks = QStringLiteral("socks");
inline const QString http = QStringLiteral("http");
inline const QString hysteria2 = QStringLiteral("hysteria2");
inline const QString hysteria = QStringLiteral("hysteria");
inline const QString tuic = QStringLiteral("tuic");
inline const QString wireguard = QStringLiteral("wireguard");
inline const QString anytls = QStringLiteral("anytls");
inline const QString ssh = QStringLiteral("ssh");
inline const QString naive = QStringLiteral("naive");
inline const QString unknown = QStringLiteral("unknown");

// Display label of a protocol id; an id without a label is upper-cased.
QString label(const QString& id);
}  // namespace proto

namespace routing {
inline const QString global = QStringLiteral("global");
inline const QString bypassLan = QStringLiteral("bypass-lan");
inline const QString bypassRu = QStringLiteral("bypass-ru");
}  // namespace routing

namespace connmode {
inline const QString proxy = QStringLiteral("proxy");
inline const QString tun = QStringLiteral("tun");
}  // namespace connmode

namespace appmode {
inline const QString all = QStringLiteral("all");
inline const QString include = QStringLiteral("include");
inline const QString exclude = QStringLiteral("exclude");
}  // namespace appmode

// A latency of 0 or more is a measured delay in milliseconds.
namespace latency {
inline constexpr int none = -1;
inline constexpr int pending = -2;
inline constexpr int failed = -3;
}  // namespace latency

struct TlsOptions {
  std::optional<QString> sni;
  std::optional<QStringList> alpn;
  std::optional<QString> fp;
  bool insecure = false;
  bool disableSni = false;
  std::optional<QString> pbk;
  std::optional<QString> sid;
  std::optional<QString> spx;
  std::optional<QString> pin;

  QJsonObject toJson() const;
  static TlsOptions fromJson(const QJsonObject& json);
  bool operator==(const TlsOptions&) const = default;
};

struct TransportOptions {
  QString type = QStringLiteral("tcp");
  std::optional<QString> host;
  std::optional<QString> path;
  std::optional<QString> serviceName;
  std::optional<QString> authority;
  std::optional<QString> mode;
  std::optional<QString> headerType;
  std::optional<QString> seed;
  // Undefined when not given; null is kept in memory but never written.
  QJsonValue extra = QJsonValue(QJsonValue::Undefined);

  QJsonObject toJson() const;
  static TransportOptions fromJson(const QJsonObject& json);
  bool operator==(const TransportOptions&) const = default;
};

// A foreign configuration kept inside a profile. kind is "config" (a whole
// Xray configuration), "outbound" or "endpoint" (one sing-box item).
struct CustomConfig {
  CoreKind core = CoreKind::SingBox;
  QString kind;
  QJsonObject json;
  std::optional<QJsonArray> deps;

  QJsonObject toJson() const;
  static CustomConfig fromJson(const QJsonObject& json);
  bool operator==(const CustomConfig&) const = default;
};

// A new member joins Profile::toJson and fromJson (profile.cpp), the field
// table profileFields the store is written and scanned with
// (profiletext.cpp), the full fixture of the tests (profile_full.json), and
// the relocation check at the end of this file.
struct Profile {
  // Group of the servers added by hand rather than by a subscription.
  static inline const QString manualGroup = QStringLiteral("manual");
  // Longer names from outside are cut at import: every search and save pays for their length.
  static constexpr qsizetype maxNameChars = 256;

  QString id;
  QString groupId = manualGroup;
  QString name;
  QString protocol = proto::unknown;
  QString server;
  int port = 0;
  std::optional<QString> uuid;
  std::optional<QString> password;
  std::optional<QString> username;
  std::optional<QString> method;
  std::optional<QString> flow;
  std::optional<QString> encryption;
  std::optional<int> alterId;
  std::optional<QString> packetEncoding;
  Boxed<TlsOptions> tls;
  Boxed<TransportOptions> transport;
  std::optional<QString> pluginName;
  std::optional<QString> pluginOpts;
  QJsonObject opts;
  Boxed<CustomConfig> custom;
  std::optional<QString> source;

  // One line for the server views, e.g. "VLESS · Reality · WebSocket".
  QString summary() const;
  QJsonObject toJson() const;
  static Profile fromJson(const QJsonObject& json);
  bool operator==(const Profile&) const = default;
};

struct Subscription {
  // A provider's title is cut like a name the user gives.
  static constexpr qsizetype maxNameChars = 80;
  static constexpr qsizetype maxAnnounceChars = 1000;
  // Servers kept of one reply, the first ones in body order; a paste adds as
  // many. More would make every save, start and search slow.
  static constexpr qsizetype maxServers = 10000;

  QString id;
  QString name;
  QString url;
  std::optional<qint64> updatedAt;       // ms since the epoch
  std::optional<qint64> updateInterval;  // hours; 0 or less: never on schedule
  std::optional<qint64> upload;
  std::optional<qint64> download;
  std::optional<qint64> total;
  std::optional<qint64> expire;  // s since the epoch
  std::optional<QString> supportUrl;
  std::optional<QString> webPageUrl;
  std::optional<QString> announce;
  std::optional<QString> lastError;
  bool hwidLimited = false;
  bool customName = false;

  QJsonObject toJson() const;
  static Subscription fromJson(const QJsonObject& json);
  bool operator==(const Subscription&) const = default;
};

// The user's settings. Reading accepts each key on its own: an unacceptable
// value takes the key's default, numbers are clamped to their ranges.
struct AppSettings {
  QString preferredCore = QStringLiteral("auto");
  QString mode = connmode::tun;
  int mixedPort = 2080;
  bool allowLan = false;
  QString routing = davad::routing::global;
  QStringList rulesDirect;
  QStringList rulesProxy;
  QStringList rulesBlock;
  QString dnsRemote = QStringLiteral("https://1.1.1.1/dns-query");
  QString dnsDirect = QStringLiteral("local");
  bool ipv6 = false;
  QString tunStack = QStringLiteral("mixed");
  int tunMtu = 9000;
  QString logLevel = QStringLiteral("warn");
  bool autoConnect = false;
  bool autoStart = false;
  bool startMinimized = false;
  bool hwidEnabled = true;
  QString subUserAgent;
  int subUpdateHours = 12;
  QString language = QStringLiteral("ru");
  QString appMode = appmode::all;
  QStringList apps;
  QString proxyUser;
  QString proxyPass;

  // Always all 25 keys.
  QJsonObject toJson() const;
  static AppSettings fromJson(const QJsonObject& json);
  // A copy with the keys of patch changed, each checked as when read.
  AppSettings patched(const QJsonObject& patch) const;
  bool operator==(const AppSettings&) const = default;
};

// The compile-time check of the rule at the end of this file.
namespace relocation {

// What a relocatable record may hold: values Qt moves as bytes, optionals of
// them, and Boxed, which is one shared pointer.
template <typename T>
inline constexpr bool relocatableMember = QTypeInfo<T>::isRelocatable;
template <typename T>
inline constexpr bool relocatableMember<std::optional<T>> = relocatableMember<T>;
template <typename T>
inline constexpr bool relocatableMember<Boxed<T>> = true;

template <typename... Members>
constexpr auto relocatableMembers(const Members&...) {
  return std::bool_constant<(relocatableMember<Members> && ...)>{};
}

// Names every member of a profile: one added or removed stops this from
// compiling until it is named here and its type judged.
inline auto profileMembersRelocatable(const Profile& profile) {
  const auto& [id, groupId, name, protocol, server, port, uuid, password, username, method, flow, encryption,
               alterId, packetEncoding, tls, transport, pluginName, pluginOpts, opts, custom, source] =
      profile;
  return relocatableMembers(id, groupId, name, protocol, server, port, uuid, password, username, method, flow,
                            encryption, alterId, packetEncoding, tls, transport, pluginName, pluginOpts, opts,
                            custom, source);
}

}  // namespace relocation

}  // namespace davad

// A profile's members are Qt values, optionals of them and shared pointers,
// none pointing into the profile itself: moving one is moving its bytes, so a
// list of 10,000 grows in place instead of moving every profile one by one.
Q_DECLARE_TYPEINFO(davad::Profile, Q_RELOCATABLE_TYPE);
static_assert(
    decltype(davad::relocation::profileMembersRelocatable(std::declval<const davad::Profile&>()))::value,
    "a member of Profile that is not moved as bytes breaks its Q_RELOCATABLE_TYPE");
