#include "app/storedocument.h"
#include "app/subscriptionmerge.h"
#include "import/subscription.h"
#include "paired_p.h"
#include "platform/protecteddata.h"
#include "setup_p.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QByteArray body(int servers) {
  QStringList lines;
  lines.reserve(servers);
  for (int i = 0; i < servers; ++i) {
    lines.append(
        i % 2 == 0
            ? u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp#Germany%20%1"_s
                  .arg(i)
            : u"trojan://p4ssw0rd-%1@t%1.example.com:443?security=tls&sni=t.example.com&type=grpc&serviceName=grpc#Trojan%20%1"_s
                  .arg(i));
  }
  return lines.join(u'\n').toUtf8();
}

// Answers every request on 127.0.0.1 with `payload`, one reply per connection.
class Site : public QTcpServer {
 public:
  explicit Site(QByteArray payload) : m_payload(std::move(payload)) {
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Left unread until the request is whole: it may come in pieces.
          if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
            return;
          socket->readAll();
          socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(m_payload.size()) + "\r\n\r\n" + m_payload);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

 private:
  QByteArray m_payload;
};

QByteArray fetch(QNetworkAccessManager& network, const QUrl& url) {
  QNetworkReply* reply = network.get(QNetworkRequest(url));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray bytes = reply->readAll();
  reply->deleteLater();
  return bytes;
}

// A subscription refresh end to end: the loopback download, the parse, the
// merge over the previous servers and the store's write. The floor
// downloads the same body and parses each line as a URL.
void refresh(benchmark::State& state) {
  bench::ensureApplication("bench_subscriptionrefresh");
  const int servers = int(state.range(0));
  Site site(body(servers));
  const QUrl url(u"http://127.0.0.1:%1/sub"_s.arg(site.serverPort()));
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  QTemporaryDir dir;
  StoreDocument store;
  store.profiles = parseSubscriptionBody(QString::fromUtf8(body(servers)), u"sub"_s).profiles;
  store.selectedId = store.profiles.value(servers / 2).id;
  qsizetype profiles = 0;
  davad::bench::runPaired(
      state,
      [&] {
        ParsedBody parsed = parseSubscriptionBody(QString::fromUtf8(fetch(network, url)), u"sub"_s);
        profiles = parsed.profiles.size();
        GroupReplacement merged =
            replaceGroup(store.profiles, u"sub"_s, std::move(parsed.profiles), store.selectedId, {});
        store.profiles = std::move(merged.profiles);
        store.selectedId = merged.selectedId;
        QSaveFile file(dir.filePath(u"store.dat"_s));
        if (file.open(QIODevice::WriteOnly)) {
          file.write(platform::protectData(storeJson(store)));
          file.commit();
        }
      },
      [&] {
        const QStringList lines = QString::fromUtf8(fetch(network, url)).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
          benchmark::DoNotOptimize(QUrl(line));
      });
  state.counters["servers"] = servers;
  state.counters["profiles"] = double(profiles);
  state.counters["us_per_server"] = state.counters["product_us"] / servers;
}

}  // namespace

// Several rounds, so that the first one's set-up costs do not decide the median.
BENCHMARK(refresh)->Unit(benchmark::kMillisecond)->Arg(10000)->MinTime(2.0);
