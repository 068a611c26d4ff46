#include "import/links_p.h"
#include "model/util_base64.h"
#include "model/util_lists.h"
#include "model/util_text.h"

#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

QString beforeFirst(const QString& text, QChar c) {
  const qsizetype at = text.indexOf(c);
  return at < 0 ? text : text.left(at);
}

// Any JSON value but null as trimmed text, so numbers and strings both serve.
std::optional<QString> field(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (dart::isNull(value))
    return std::nullopt;
  QString text = dart::trim(dart::toString(value));
  if (text.isEmpty())
    return std::nullopt;
  return text;
}

int alterIdOf(const std::optional<QString>& text) {
  return dart::toInt32(dart::intTryParse(text.value_or(u"0"_s)).value_or(0));
}

Boxed<TransportOptions> jsonTransport(const QJsonObject& object) {
  TransportOptions transport;
  transport.type = normTransport(field(object, u"net"_s));
  const std::optional<QString> host = field(object, u"host"_s);
  const std::optional<QString> path = field(object, u"path"_s);
  const std::optional<QString> type = field(object, u"type"_s);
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
    transport.authority = field(object, u"authority"_s);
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

Boxed<TlsOptions> jsonTls(const QJsonObject& object) {
  const std::optional<QString> security = field(object, u"tls"_s);
  if (security != u"tls"_s && security != u"reality"_s)
    return std::nullopt;
  TlsOptions tls;
  tls.sni = field(object, u"sni"_s);
  if (!tls.sni)
    tls.sni = field(object, u"host"_s);
  tls.alpn = splitList(field(object, u"alpn"_s));
  tls.fp = field(object, u"fp"_s);
  tls.insecure = detail::truthyJson(object.value(u"allowInsecure"_s)) ||
                 detail::truthyJson(object.value(u"skip-cert-verify"_s));
  return tls;
}

Profile parseJsonForm(const QString& text) {
  // Checked before decoding so a hostile link cannot drive the decoder's recursion.
  if (jsonNestingDepth(text) > kMaxJsonDepth)
    throw FormatError(u"VMess: "_s + jsonTooDeepMessage);
  const std::optional<QJsonValue> decoded = dart::jsonDecode(text);
  if (!decoded || !decoded->isObject())
    throw FormatError(u"VMess: повреждённый JSON"_s);
  const QJsonObject object = decoded->toObject();

  const std::optional<QString> portText = field(object, u"port"_s);
  const std::optional<int> port = portText ? detail::parsePortDigits(*portText) : std::nullopt;
  if (!port || *port < 1 || *port > 65535)
    throw FormatError(u"VMess: некорректный порт"_s);

  Profile profile;
  profile.groupId = Profile::manualGroup;
  profile.name = field(object, u"ps"_s).value_or(QString());
  profile.protocol = proto::vmess;
  profile.server = field(object, u"add"_s).value_or(QString());
  profile.port = *port;
  profile.uuid = field(object, u"id"_s);
  profile.method = field(object, u"scy"_s).value_or(u"auto"_s);
  profile.alterId = alterIdOf(field(object, u"aid"_s));
  if (!profile.uuid)
    throw FormatError(u"VMess без UUID"_s);

  profile.transport = jsonTransport(object);
  profile.tls = jsonTls(object);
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
