#include "gen/errors.h"
#include "gen/singbox_blocks_p.h"
#include "model/dart_number.h"
#include "model/dart_text.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace davad::gen::detail {

namespace {

// The host names of a comma-separated Host value, trimmed, empty ones dropped.
QStringList hosts(const std::optional<QString>& host) {
  QStringList names;
  for (const QString& part : host.value_or(QString()).split(u','))
    if (const QString name = dart::trim(part); !name.isEmpty())
      names.append(name);
  return names;
}

QString replaceFirst(const QString& text, const QRegularExpression& pattern, const QString& replacement) {
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch())
    return text;
  return text.left(match.capturedStart()) + replacement + text.mid(match.capturedEnd());
}

void putHosts(QJsonObject& block, const std::optional<QString>& host) {
  if (const QStringList names = hosts(host); !names.isEmpty())
    block.insert(u"host"_s, QJsonArray::fromStringList(names));
}

// A path's "ed=N" parameter is sing-box's early data, which it sends in the
// Sec-WebSocket-Protocol header; the parameter itself must not reach the server.
QJsonObject webSocket(const TransportOptions& transport) {
  static const QRegularExpression edParam(u"[?&]ed=([0-9]+)"_s);
  static const QRegularExpression edFirst(u"\\?ed=[0-9]+&"_s);
  static const QRegularExpression edAny(u"[?&]ed=[0-9]+"_s);

  QString path = transport.path.value_or(u"/"_s);
  std::optional<qint64> earlyData;
  if (const QRegularExpressionMatch match = edParam.match(path); match.hasMatch()) {
    earlyData = dart::intTryParse(match.captured(1));
    path = replaceFirst(replaceFirst(path, edFirst, u"?"_s), edAny, QString());
  }
  QJsonObject block{{u"type"_s, u"ws"_s}, {u"path"_s, path.isEmpty() ? u"/"_s : path}};
  if (transport.host && !transport.host->isEmpty())
    block.insert(u"headers"_s, QJsonObject{{u"Host"_s, *transport.host}});
  if (earlyData && *earlyData > 0) {
    block.insert(u"max_early_data"_s, *earlyData);
    block.insert(u"early_data_header_name"_s, u"Sec-WebSocket-Protocol"_s);
  }
  return block;
}

}  // namespace

std::optional<QJsonObject> transportBlock(const Boxed<TransportOptions>& transport) {
  if (!transport)
    return std::nullopt;
  const QString& type = transport->type;
  if (type == u"tcp"_s) {
    if (transport->headerType != u"http"_s)
      return std::nullopt;
    QJsonObject block{{u"type"_s, u"http"_s}};
    putHosts(block, transport->host);
    block.insert(u"path"_s, transport->path ? transport->path->section(u',', 0, 0) : u"/"_s);
    return block;
  }
  if (type == u"ws"_s)
    return webSocket(*transport);
  if (type == u"grpc"_s)
    return QJsonObject{{u"type"_s, u"grpc"_s},
                       {u"service_name"_s, transport->serviceName.value_or(QString())}};
  if (type == u"http"_s) {
    QJsonObject block{{u"type"_s, u"http"_s}};
    putHosts(block, transport->host);
    block.insert(u"path"_s, transport->path.value_or(u"/"_s));
    return block;
  }
  if (type == u"httpupgrade"_s) {
    QJsonObject block{{u"type"_s, u"httpupgrade"_s}};
    if (transport->host && !transport->host->isEmpty())
      block.insert(u"host"_s, *transport->host);
    block.insert(u"path"_s, transport->path.value_or(u"/"_s));
    return block;
  }
  if (type == u"quic"_s)
    return QJsonObject{{u"type"_s, u"quic"_s}};
  throw UnsupportedProfile(u"Транспорт «%1» не поддерживается ядром sing-box"_s.arg(type));
}

}  // namespace davad::gen::detail
