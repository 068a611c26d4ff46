#include "import/links_p.h"
#include "model/util_base64.h"
#include "model/util_lists.h"
#include "model/util_text.h"

#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"
#include "model/jsonscan.h"

#include <QJsonObject>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

QString beforeFirst(const QString& text, QChar c) {
  const qsizetype at = text.indexOf(c);
  return at < 0 ? text : text.left(at);
}

// The members of the link's JSON object that the profile is read from, each
// name written beside its Key and placed at the Key's index.
// clang-format off
enum Key {
  kPs, kAdd, kPort, kId, kAid, kScy, kNet, kHost, kPath, kType, kAuthority, kTls, kSni, kAlpn, kFp,
  kAllowInsecure, kSkipCertVerify, kKeyCount
};
constexpr std::pair<Key, std::string_view> kKeyNames[] = {
  {kPs, "ps"}, {kAdd, "add"}, {kPort, "port"}, {kId, "id"}, {kAid, "aid"}, {kScy, "scy"}, {kNet, "net"},
  {kHost, "host"}, {kPath, "path"}, {kType, "type"}, {kAuthority, "authority"}, {kTls, "tls"}, {kSni, "sni"},
  {kAlpn, "alpn"}, {kFp, "fp"}, {kAllowInsecure, "allowInsecure"}, {kSkipCertVerify, "skip-cert-verify"}
};
// clang-format on
constexpr std::array<std::string_view, kKeyCount> kKeys = [] {
  std::array<std::string_view, kKeyCount> keys{};
  for (const auto& [key, name] : kKeyNames)
    keys[key] = name;
  return keys;
}();
// With as many names as Keys, a Key named twice leaves another without a name.
static_assert(std::size(kKeyNames) == kKeyCount &&
                  std::none_of(kKeys.begin(), kKeys.end(),
                               [](std::string_view name) { return name.empty(); }),
              "one name for each Key");

// A member's value: its text when it is a string (most are, and a text is
// cheaper to keep than a JSON value), else the value, null when absent.
struct Member {
  std::optional<QString> text;
  QJsonValue value;
};
using Members = std::array<Member, kKeyCount>;

// The members read straight from the text; nothing when the scanner leaves
// the text to Qt's reader (a repeated member, an escaped key, ...).
std::optional<Members> scanMembers(QByteArrayView utf8) {
  JsonScanner scanner(utf8);
  if (scanner.peek() != '{' || !scanner.enterObject())
    return std::nullopt;
  Members members;
  SeenKeys seen(scanner);
  std::string_view key;
  while (scanner.nextKey(key)) {
    const int index = seen.find(key, kKeys);
    bool ok = false;
    if (index < 0) {
      ok = scanner.skipValue();
    } else if (Member& member = members[std::size_t(index)]; scanner.peek() == '"') {
      ok = scanner.readString(member.text.emplace());
    } else {
      ok = scanner.readValue(member.value);
    }
    if (!ok || scanner.failed())
      return std::nullopt;
  }
  if (!scanner.atEnd())
    return std::nullopt;
  return members;
}

// The members of a JSON object text; nothing for any other JSON or none.
std::optional<Members> readMembers(const QString& text) {
  // A link's plain object is read without building one: thousands come in one subscription.
  if (dart::isJsonText(text)) {
    if (std::optional<Members> scanned = scanMembers(text.toUtf8()))
      return scanned;
  }
  const std::optional<QJsonValue> decoded = dart::jsonDecode(text);
  if (!decoded || !decoded->isObject())
    return std::nullopt;
  const QJsonObject object = decoded->toObject();
  Members members;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const QJsonValue value = object.value(QLatin1StringView(kKeys[i].data(), qsizetype(kKeys[i].size())));
    if (value.isString())
      members[i].text = value.toString();
    else
      members[i].value = value;
  }
  return members;
}

// Any JSON value but null as trimmed text, so numbers and strings both serve.
std::optional<QString> field(const Members& members, Key key) {
  const Member& member = members[key];
  if (!member.text && dart::isNull(member.value))
    return std::nullopt;
  QString text = dart::trim(member.text ? *member.text : dart::toString(member.value));
  if (text.isEmpty())
    return std::nullopt;
  return text;
}

bool truthyMember(const Member& member) {
  return member.text ? truthy(*member.text) : detail::truthyJson(member.value);
}

int alterIdOf(const std::optional<QString>& text) {
  return dart::toInt32(dart::intTryParse(text.value_or(u"0"_s)).value_or(0));
}

Boxed<TransportOptions> jsonTransport(const Members& members) {
  TransportOptions transport;
  transport.type = normTransport(field(members, kNet));
  const std::optional<QString> host = field(members, kHost);
  const std::optional<QString> path = field(members, kPath);
  const std::optional<QString> type = field(members, kType);
  const QString& net = transport.type;

  if (net == u"tcp"_s) {
    if (type != u"http"_s)
      return std::nullopt;
    transport.headerType = type;
    transport.host = host;
    transport.path = path;
  } else if (net == u"grpc"_s) {
    transport.serviceName = path;
    transport.mode = type;
    transport.authority = field(members, kAuthority);
  } else if (net == u"kcp"_s) {
    transport.headerType = type;
    transport.seed = path;
  } else if (net == u"quic"_s) {
    transport.headerType = type;
  } else {  // ws, http, httpupgrade, xhttp
    transport.host = host;
    transport.path = path;
  }
  return transport;
}

Boxed<TlsOptions> jsonTls(const Members& members) {
  const std::optional<QString> security = field(members, kTls);
  if (security != u"tls"_s && security != u"reality"_s)
    return std::nullopt;
  TlsOptions tls;
  tls.sni = field(members, kSni);
  if (!tls.sni)
    tls.sni = field(members, kHost);
  tls.alpn = splitList(field(members, kAlpn));
  tls.fp = field(members, kFp);
  tls.insecure = truthyMember(members[kAllowInsecure]) || truthyMember(members[kSkipCertVerify]);
  return tls;
}

Profile parseJsonForm(const QString& text) {
  // Checked before decoding so a hostile link cannot drive the decoder's recursion.
  if (jsonNestingDepth(text) > kMaxJsonDepth)
    throw FormatError(u"VMess: "_s + jsonTooDeepMessage);
  const std::optional<Members> members = readMembers(text);
  if (!members)
    throw FormatError(u"VMess: повреждённый JSON"_s);

  const std::optional<QString> portText = field(*members, kPort);
  const std::optional<int> port = portText ? detail::parsePortDigits(*portText) : std::nullopt;
  if (!port || *port < 1 || *port > 65535)
    throw FormatError(u"VMess: некорректный порт"_s);

  Profile profile;
  profile.groupId = Profile::manualGroup;
  profile.name = field(*members, kPs).value_or(QString());
  profile.protocol = proto::vmess;
  profile.server = field(*members, kAdd).value_or(QString());
  profile.port = *port;
  profile.uuid = field(*members, kId);
  profile.method = field(*members, kScy).value_or(u"auto"_s);
  profile.alterId = alterIdOf(field(*members, kAid));
  if (!profile.uuid)
    throw FormatError(u"VMess без UUID"_s);

  profile.transport = jsonTransport(*members);
  profile.tls = jsonTls(*members);
  return profile;
}

Profile parseUriForm(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  if (uri.userInfo.isEmpty())
    throw FormatError(u"VMess: не удалось разобрать ссылку"_s);
  Profile profile = base(proto::vmess, uri);
  profile.uuid = safeDecode(uri.userInfo);
  profile.method = uri.q({u"encryption"_s, u"scy"_s}).value_or(u"auto"_s);
  profile.alterId = alterIdOf(uri.q({u"alterId"_s, u"aid"_s}));
  profile.tls = parseTls(uri, u"none"_s);
  profile.transport = parseTransport(uri);
  return profile;
}

}  // namespace

Profile parseVmess(const QString& link) {
  // The usual form is base64 of a JSON object after "vmess://"; anything else is read as a URI.
  const QString body = beforeFirst(beforeFirst(link.mid(8), QLatin1Char('#')), QLatin1Char('?'));
  const std::optional<QString> decoded = tryB64(body);
  if (decoded && dart::trimLeft(*decoded).startsWith(QLatin1Char('{')))
    return parseJsonForm(*decoded);
  return parseUriForm(link);
}

}  // namespace davad::links
