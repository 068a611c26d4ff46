#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "gen/xray_parts_p.h"
#include "model/dart_text.h"
#include "model/util_keys.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen {
namespace {

bool nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// Host names for the HTTP disguise of the raw transport: comma-separated, blanks trimmed.
QStringList hosts(const std::optional<QString>& text) {
  QStringList names;
  for (const QString& piece : text.value_or(QString()).split(u',')) {
    const QString name = dart::trim(piece);
    if (!name.isEmpty())
      names.append(name);
  }
  return names;
}

// "path" and "host" of the transports that carry an HTTP request line.
QJsonObject pathAndHost(const TransportOptions& transport) {
  QJsonObject settings{{u"path"_s, transport.path.value_or(u"/"_s)}};
  if (nonEmpty(transport.host))
    settings.insert(u"host"_s, *transport.host);
  return settings;
}

void addRawDisguise(QJsonObject& streamSettings, const TransportOptions& transport) {
  if (transport.headerType != u"http"_s)
    return;
  QJsonObject request{{u"path"_s, QJsonArray::fromStringList(transport.path.value_or(u"/"_s).split(u','))}};
  const QStringList names = hosts(transport.host);
  if (!names.isEmpty())
    request.insert(u"headers"_s, QJsonObject{{u"Host"_s, QJsonArray::fromStringList(names)}});
  streamSettings.insert(
      u"rawSettings"_s,
      QJsonObject{{u"header"_s, QJsonObject{{u"type"_s, u"http"_s}, {u"request"_s, request}}}});
}

void addTransport(QJsonObject& streamSettings, const TransportOptions& transport) {
  const QString& type = transport.type;
  if (type == u"tcp"_s) {
    streamSettings.insert(u"network"_s, u"raw"_s);
    addRawDisguise(streamSettings, transport);
  } else if (type == u"ws"_s) {
    streamSettings.insert(u"network"_s, u"ws"_s);
    streamSettings.insert(u"wsSettings"_s, pathAndHost(transport));
  } else if (type == u"grpc"_s) {
    QJsonObject grpc{{u"serviceName"_s, transport.serviceName.value_or(QString())}};
    if (transport.mode == u"multi"_s)
      grpc.insert(u"multiMode"_s, true);
    if (nonEmpty(transport.authority))
      grpc.insert(u"authority"_s, *transport.authority);
    streamSettings.insert(u"network"_s, u"grpc"_s);
    streamSettings.insert(u"grpcSettings"_s, grpc);
  } else if (type == u"httpupgrade"_s) {
    streamSettings.insert(u"network"_s, u"httpupgrade"_s);
    streamSettings.insert(u"httpupgradeSettings"_s, pathAndHost(transport));
  } else if (type == u"xhttp"_s) {
    QJsonObject xhttp = pathAndHost(transport);
    xhttp.insert(u"mode"_s, nonEmpty(transport.mode) ? *transport.mode : u"auto"_s);
    if (transport.extra.isObject())
      xhttp.insert(u"extra"_s, withoutXrayFileKeys(transport.extra));
    streamSettings.insert(u"network"_s, u"xhttp"_s);
    streamSettings.insert(u"xhttpSettings"_s, xhttp);
  } else if (type == u"kcp"_s) {
    // Xray no longer reads the header and seed of mKCP itself; the same
    // disguise and key are now its "mkcp-legacy" UDP masks.
    QJsonArray masks;
    const auto addMask = [&masks](const QString& key, const QString& value) {
      masks.append(QJsonObject{{u"type"_s, u"mkcp-legacy"_s}, {u"settings"_s, QJsonObject{{key, value}}}});
    };
    if (transport.headerType && *transport.headerType != u"none"_s)
      addMask(u"header"_s, *transport.headerType);
    if (nonEmpty(transport.seed))
      addMask(u"value"_s, *transport.seed);
    streamSettings.insert(u"network"_s, u"kcp"_s);
    streamSettings.insert(u"kcpSettings"_s, QJsonObject());
    if (!masks.isEmpty())
      streamSettings.insert(u"finalmask"_s, QJsonObject{{u"udp"_s, masks}});
  } else {
    throw UnsupportedProfile(u"Транспорт «%1» не поддерживается ядром Xray"_s.arg(type));
  }
}

void addSecurity(QJsonObject& streamSettings, const Boxed<TlsOptions>& tls) {
  if (!tls) {
    streamSettings.insert(u"security"_s, u"none"_s);
    return;
  }
  const std::optional<QString> fingerprint = normalizeFingerprint(tls->fp);
  QJsonObject settings;
  if (nonEmpty(tls->sni))
    settings.insert(u"serverName"_s, *tls->sni);
  if (nonEmpty(tls->pbk)) {
    settings.insert(u"fingerprint"_s, fingerprint.value_or(u"chrome"_s));
    settings.insert(u"publicKey"_s, *tls->pbk);
    settings.insert(u"shortId"_s, tls->sid.value_or(QString()));
    if (nonEmpty(tls->spx))
      settings.insert(u"spiderX"_s, *tls->spx);
    streamSettings.insert(u"security"_s, u"reality"_s);
    streamSettings.insert(u"realitySettings"_s, settings);
    return;
  }
  if (tls->alpn && !tls->alpn->isEmpty())
    settings.insert(u"alpn"_s, QJsonArray::fromStringList(*tls->alpn));
  if (fingerprint)
    settings.insert(u"fingerprint"_s, *fingerprint);
  if (nonEmpty(tls->pin))
    settings.insert(u"pinnedPeerCertSha256"_s, *tls->pin);
  streamSettings.insert(u"security"_s, u"tls"_s);
  streamSettings.insert(u"tlsSettings"_s, settings);
}

}  // namespace

QJsonObject stream(const Profile& profile) {
  QJsonObject streamSettings;
  addTransport(streamSettings, profile.transport.value_or(TransportOptions{}));
  addSecurity(streamSettings, profile.tls);
  return streamSettings;
}

}  // namespace davad::gen
