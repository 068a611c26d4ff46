#include "import/configcheck.h"
#include "import/links_p.h"
#include "model/util_text.h"

#include "model/dart_json.h"
#include "model/dart_text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

const QHash<QString, QString>& transportNames() {
  // clang-format off
  static const QHash<QString, QString> names = {
      {u"tcp"_s, u"tcp"_s},
      {u"raw"_s, u"tcp"_s},
      {u"ws"_s, u"ws"_s},
      {u"websocket"_s, u"ws"_s},
      {u"grpc"_s, u"grpc"_s},
      {u"gun"_s, u"grpc"_s},
      {u"http"_s, u"http"_s},
      {u"h2"_s, u"http"_s},
      {u"httpupgrade"_s, u"httpupgrade"_s},
      {u"xhttp"_s, u"xhttp"_s},
      {u"splithttp"_s, u"xhttp"_s},
      {u"kcp"_s, u"kcp"_s},
      {u"mkcp"_s, u"kcp"_s},
      {u"quic"_s, u"quic"_s},
  };
  // clang-format on
  return names;
}

QJsonValue parseXhttpExtra(const QString& text) {
  // Checked before decoding so a hostile link cannot drive the decoder's recursion.
  if (jsonNestingDepth(text) > kMaxJsonDepth)
    throw FormatError(u"XHTTP: в параметре extra "_s + jsonTooDeepMessage);
  const std::optional<QJsonValue> value = dart::jsonDecode(text);
  if (!value)
    throw FormatError(u"XHTTP: параметр extra — не JSON"_s);
  if (const std::optional<QString> problem = configKeyProblem(*value))
    throw FormatError(*problem);
  return *value;
}

}  // namespace

QString normTransport(const std::optional<QString>& name) {
  const QString given = name.value_or(QString());
  if (given.isEmpty())
    return u"tcp"_s;
  const auto it = transportNames().constFind(dart::toLower(given));
  if (it == transportNames().cend())
    throw FormatError(u"неподдерживаемый транспорт «"_s + given + u"»"_s);
  return *it;
}

Boxed<TransportOptions> parseTransport(const ShareUri& uri) {
  TransportOptions transport;
  transport.type = normTransport(uri.q({u"type"_s, u"net"_s}));
  const std::optional<QString> headerType = uri.q({u"headerType"_s});
  const std::optional<QString> host = uri.q({u"host"_s});
  const std::optional<QString> path = uri.q({u"path"_s});
  const QString& type = transport.type;

  if (type == u"tcp"_s) {
    if (headerType != u"http"_s)
      return std::nullopt;
    transport.headerType = headerType;
    transport.host = host;
    transport.path = path;
  } else if (type == u"grpc"_s) {
    transport.serviceName = uri.q({u"serviceName"_s, u"path"_s});
    transport.authority = uri.q({u"authority"_s});
    transport.mode = uri.q({u"mode"_s});
  } else if (type == u"xhttp"_s) {
    transport.host = host;
    transport.path = path;
    transport.mode = uri.q({u"mode"_s});
    if (const std::optional<QString> extra = uri.q({u"extra"_s}))
      transport.extra = parseXhttpExtra(*extra);
  } else if (type == u"kcp"_s) {
    transport.headerType = headerType;
    transport.seed = uri.q({u"seed"_s});
  } else if (type == u"quic"_s) {
    transport.headerType = headerType;
  } else {  // ws, http, httpupgrade
    transport.host = host;
    transport.path = path;
  }
  return transport;
}

}  // namespace davad::links
