#pragma once

// Stores of many servers for the benchmarks, in five subscriptions: the mix
// of server kinds users store, or VLESS Reality servers with flags and names
// of a chosen length.

#include "app/storedocument.h"
#include "import/links.h"
#include "mixedlinks_p.h"

#include <cstdlib>

namespace davad::bench {

inline QString serverName(int i, int length) {
  QString name = QStringLiteral("🇩🇪 Germany %1 ").arg(i);
  static const QString filler = QStringLiteral("Франкфурт-на-Майне premium ");
  while (name.size() < length)
    name += filler;
  name.truncate(length);
  return name;
}

inline void addSubscriptions(StoreDocument& document) {
  for (int i = 0; i < 5; ++i) {
    Subscription s;
    s.id = QStringLiteral("sub%1").arg(i);
    s.name = QStringLiteral("Подписка %1").arg(i);
    s.url = QStringLiteral("https://example.com/sub/%1").arg(i);
    document.subscriptions.append(s);
  }
  if (!document.profiles.isEmpty())
    document.selectedId = document.profiles.first().id;
}

// Servers of the six kinds of mixedLink, parsed as the client parses them.
inline StoreDocument mixedStoreOf(int servers) {
  StoreDocument document;
  document.localAuthInit = true;
  document.profiles.reserve(servers);
  for (int i = 0; i < servers; ++i) {
    std::optional<Profile> p = parseLink(mixedLink(i), QStringLiteral("sub%1").arg(i % 5));
    if (!p)
      abort();
    p->id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
    document.profiles.append(*p);
  }
  addSubscriptions(document);
  return document;
}

inline StoreDocument storeOf(int servers, int nameLength = 20) {
  StoreDocument document;
  document.localAuthInit = true;
  document.profiles.reserve(servers);
  for (int i = 0; i < servers; ++i) {
    Profile p;
    p.id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
    p.groupId = QStringLiteral("sub%1").arg(i % 5);
    p.name = serverName(i, nameLength);
    p.protocol = QStringLiteral("vless");
    p.server = QStringLiteral("v%1.example.com").arg(i);
    p.port = 443;
    p.uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    p.flow = QStringLiteral("xtls-rprx-vision");
    TlsOptions tls;
    tls.sni = QStringLiteral("www.microsoft.com");
    tls.fp = QStringLiteral("chrome");
    tls.pbk = QStringLiteral("SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc");
    tls.sid = QStringLiteral("6ba85179e30d4fc2");
    p.tls = tls;
    TransportOptions transport;
    transport.type = QStringLiteral("tcp");
    p.transport = transport;
    p.source =
        QStringLiteral(
            "vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality&sni=www."
            "microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2")
            .arg(i);
    document.profiles.append(p);
  }
  addSubscriptions(document);
  return document;
}

}  // namespace davad::bench
