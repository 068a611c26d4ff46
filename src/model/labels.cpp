#include "model/dart_text.h"
#include "model/models.h"

#include <QHash>

namespace davad {

namespace {

const QHash<QString, QString>& transportLabels() {
  static const QHash<QString, QString> labels = {
      {QStringLiteral("ws"), QStringLiteral("WebSocket")},
      {QStringLiteral("grpc"), QStringLiteral("gRPC")},
      {QStringLiteral("http"), QStringLiteral("HTTP/2")},
      {QStringLiteral("httpupgrade"), QStringLiteral("HTTPUpgrade")},
      {QStringLiteral("xhttp"), QStringLiteral("XHTTP")},
      {QStringLiteral("kcp"), QStringLiteral("mKCP")},
      {QStringLiteral("quic"), QStringLiteral("QUIC")},
  };
  return labels;
}

}  // namespace

QString proto::label(const QString& id) {
  static const QHash<QString, QString> labels = {
      {vless, QStringLiteral("VLESS")},         {vmess, QStringLiteral("VMess")},
      {trojan, QStringLiteral("Trojan")},       {shadowsocks, QStringLiteral("Shadowsocks")},
      {socks, QStringLiteral("SOCKS5")},        {http, QStringLiteral("HTTP")},
      {hysteria2, QStringLiteral("Hysteria2")}, {hysteria, QStringLiteral("Hysteria")},
      {tuic, QStringLiteral("TUIC")},           {wireguard, QStringLiteral("WireGuard")},
      {anytls, QStringLiteral("AnyTLS")},       {ssh, QStringLiteral("SSH")},
      {naive, QStringLiteral("NaiveProxy")},
  };
  const auto it = labels.constFind(id);
  return it != labels.cend() ? *it : dart::toUpper(id);
}

QString Profile::summary() const {
  QStringList parts{proto::label(protocol)};
  if (tls)
    parts.append(tls->pbk && !tls->pbk->isEmpty() ? QStringLiteral("Reality") : QStringLiteral("TLS"));
  // An empty type would leave a dangling separator, so it shows nothing.
  if (transport && transport->type != QLatin1String("tcp") && !transport->type.isEmpty())
    parts.append(transportLabels().value(transport->type, transport->type));
  if (custom && custom->kind == QLatin1String("config"))
    parts.append(QStringLiteral("JSON"));
  return parts.join(QStringLiteral(" · "));
}

}  // namespace davad
