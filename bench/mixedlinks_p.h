#pragma once

// Share links as users' subscriptions hold them: six kinds of servers in turn
// (VLESS Reality with flow, VMess over WebSocket with TLS, Trojan over gRPC,
// Shadowsocks, Hysteria2 with obfuscation, TUIC with ALPN h3), named with a
// flag, a Cyrillic city and a number.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace davad::bench {

inline constexpr int mixedKinds = 6;

// The name of server `i` as a provider writes it.
inline QString mixedName(int i) {
  static const QString names[] = {
      QStringLiteral("🇩🇪 Франкфурт"), QStringLiteral("🇳🇱 Амстердам"), QStringLiteral("🇫🇮 Хельсинки"),
      QStringLiteral("🇹🇷 Стамбул"),   QStringLiteral("🇰🇿 Алматы"),    QStringLiteral("🇺🇸 Нью-Йорк"),
      QStringLiteral("🇯🇵 Токио"),
  };
  return names[i % 7] + QStringLiteral(" #%1").arg(i);
}

// The share link of server `i`; the kind turns with i % mixedKinds.
inline QString mixedLink(int i) {
  const QString fragment = QString::fromLatin1(QUrl::toPercentEncoding(mixedName(i)));
  const QString n = QString::number(i);
  switch (i % mixedKinds) {
    case 0:
      return QStringLiteral(
                 "vless://"
                 "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality&flow=xtls-"
                 "rprx-vision&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-"
                 "ed4eEE7YnRc&"
                 "sid=6ba85179e30d4fc2&type=tcp#")
                 .arg(n) +
             fragment;
    case 1: {
      const QByteArray json =
          QStringLiteral(
              R"({"v":"2","ps":"%1","add":"m%2.example.net","port":"443","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
              R"("aid":"0","scy":"auto","net":"ws","type":"none","host":"cdn%2.example.net","path":"/ws?ed=2048",)"
              R"("tls":"tls","sni":"cdn%2.example.net","alpn":"h2,http/1.1","fp":"chrome"})")
              .arg(mixedName(i), n)
              .toUtf8();
      return QStringLiteral("vmess://") + QString::fromLatin1(json.toBase64());
    }
    case 2:
      return QStringLiteral(
                 "trojan://p4ssw0rd-%1@t%1.example.org:443?security=tls&sni=t%1.example.org&type=grpc&"
                 "serviceName=grpc-%1&mode=gun#")
                 .arg(n) +
             fragment;
    case 3: {
      const QByteArray user = QByteArrayLiteral("chacha20-ietf-poly1305:s3cr3t-") + n.toLatin1();
      return QStringLiteral("ss://%1@s%2.example.com:8388#")
                 .arg(QString::fromLatin1(
                          user.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                      n) +
             fragment;
    }
    case 4:
      return QStringLiteral(
                 "hysteria2://h2-pass-%1@h%1.example.net:8443?sni=h%1.example.net&obfs=salamander&"
                 "obfs-password=0bf5-%1&insecure=0#")
                 .arg(n) +
             fragment;
    default:
      return QStringLiteral(
                 "tuic://"
                 "5f8e3c1a-9b2d-4e7f-8a6c-1d3b5e7f9a2c:tuic-pass-%1@q%1.example.com:443?sni=q%1.example."
                 "com&alpn=h3&congestion_control=bbr&udp_relay_mode=native#")
                 .arg(n) +
             fragment;
  }
}

// A subscription body of `servers` mixed links, one a line.
inline QByteArray mixedBody(int servers) {
  QStringList lines;
  lines.reserve(servers);
  for (int i = 0; i < servers; ++i)
    lines.append(mixedLink(i));
  return lines.join(u'\n').toUtf8();
}

}  // namespace davad::bench
