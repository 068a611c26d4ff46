#include "platform/os/process.h"
#include "runtime/corerunner.h"
#include "runtime/delaytester.h"
#include "runtime/testhooks_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>

#include <benchmark/benchmark.h>

#include "setup_p.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kServers = 50;
const QUrl kUrl(u"https://localhost/generate_204"_s);

QString certFile(const char* name) {
  return QStringLiteral(DAVAD_CERTS_DIR "/") + QLatin1String(name);
}

QJsonObject probeConfig(int port) {
  const QJsonObject inbound{{u"protocol"_s, u"mixed"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, port}};
  const QJsonObject server{
      {u"address"_s, u"server.example"_s},
      {u"port"_s, 443},
      {u"users"_s, QJsonArray{QJsonObject{{u"id"_s, u"00000000-0000-0000-0000-000000000001"_s},
                                          {u"encryption"_s, u"none"_s}}}}};
  const QJsonObject outbound{{u"protocol"_s, u"vless"_s},
                             {u"settings"_s, QJsonObject{{u"vnext"_s, QJsonArray{server}}}}};
  return {{u"inbounds"_s, QJsonArray{inbound}}, {u"outbounds"_s, QJsonArray{outbound}}};
}

// A cores folder holding the fake core as "xray"; as "probe" it is a proxy
// that answers 204 at once, through TLS with the test certificate.
struct Setup : davad::bench::CoreFolders {
  Setup() : CoreFolders(QStringLiteral(DAVAD_FAKECORE), davad::CoreKind::Xray) {
    davad::bench::ensureApplication("bench_delaytester");
    const QJsonObject proxy{{u"cert"_s, certFile("updatesite-cert.pem")},
                            {u"key"_s, certFile("updatesite-key.pem")},
                            {u"steps"_s, QJsonArray()}};
    QFile control(QDir(cores).filePath(u"fakecore.json"_s));
    control.open(QIODevice::WriteOnly);
    control.write(
        QJsonDocument(QJsonObject{{u"xray"_s, QJsonObject{{u"probe"_s, QJsonObject{{u"proxy"_s, proxy}}}}}})
            .toJson());
    control.close();

    QFile cert(certFile("updatesite-cert.pem"));
    cert.open(QIODevice::ReadOnly);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(ssl);
    davad::testhooks::setDelayProbeUrl(kUrl);
  }
  double bareMs = 0;  // mean wall time of the bare rounds, the baseline
};

Setup& setup() {
  static Setup s;
  return s;
}

// The number of rounds run at once, by the tester's own rule: every slot for
// large runs, `concurrency` slots once fewer than 12 remain.
int limitFor(int remaining) {
  const davad::DelayTester::PoolSize pool = davad::DelayTester::poolSize(QThread::idealThreadCount());
  return remaining >= 12 ? pool.slotCount : std::min(pool.concurrency, pool.slotCount);
}

// One bare round: spawn the core, watch it closely until it listens, send the
// probe's two requests through it, kill it.
void bareRound(const QString& dir, std::function<void()> done) {
  const int port = davad::bench::freePort();
  const QString path = QDir(dir).filePath(u"probe-xray.json"_s);
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QJsonDocument(probeConfig(port)).toJson(QJsonDocument::Compact));
  file.close();

  auto* process = new QProcess;
  process->start(davad::CoreRunner::corePath(setup().cores, davad::CoreKind::Xray),
                 {u"run"_s, u"-c"_s, path});
  auto* poll = new QTimer(process);
  poll->setObjectName(u"bareListenPoll"_s);
  poll->setInterval(1);
  auto* manager = new QNetworkAccessManager(process);
  manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, static_cast<quint16>(port)));
  auto finish = [process, done] {
    process->disconnect();
    process->kill();
    process->waitForFinished();
    process->deleteLater();
    done();
  };
  auto request = [manager](std::function<void()> next) {
    QNetworkRequest head(kUrl);
    head.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->head(head);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, next] {
      reply->deleteLater();
      next();
    });
  };
  QObject::connect(poll, &QTimer::timeout, process, [=] {
    if (!davad::os::ownsIpv4Listener(process->processId(), port))
      return;
    poll->stop();
    request([=] { request(finish); });
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      finish();
  });
  poll->start();
}

// 50 servers through the tester: from enqueue to idle.
void BM_DelayTester50Servers(benchmark::State& state) {
  Setup& s = setup();
  davad::DelayTester tester(s.cores, s.work, [](const QString&, int port) {
    return std::optional<davad::ProcSpec>({davad::CoreKind::Xray, u"probe"_s, probeConfig(port), 0});
  });
  QStringList ids;
  for (int i = 0; i < kServers; ++i)
    ids << u"server-%1"_s.arg(i);
  int answered = 0;
  QObject::connect(&tester, &davad::DelayTester::result, &tester,
                   [&answered](const QString&, int ms) { answered += ms > 0 ? 1 : 0; });
  QEventLoop loop;
  QObject::connect(&tester, &davad::DelayTester::idle, &loop, &QEventLoop::quit);
  QElapsedTimer wall;
  qint64 totalMs = 0;
  for (auto _ : state) {
    answered = 0;
    wall.start();
    tester.enqueue(ids);
    loop.exec();
    totalMs += wall.elapsed();
    if (answered != kServers) {
      state.SkipWithError("a fake server did not answer");
      return;
    }
  }
  const double meanMs = double(totalMs) / double(state.iterations());
  if (s.bareMs > 0) {
    state.counters["vs_bare"] = meanMs / s.bareMs;
    state.counters["overhead_ms_per_probe"] = (meanMs - s.bareMs) / kServers;
  }
}

// The baseline: as many bare rounds, as many at once.
void BM_Bare50Rounds(benchmark::State& state) {
  Setup& s = setup();
  QTemporaryDir dirs;
  QElapsedTimer wall;
  qint64 totalMs = 0;
  for (auto _ : state) {
    int next = 0;
    int running = 0;
    int finished = 0;
    QEventLoop loop;
    std::function<void()> fill = [&] {
      while (next < kServers && running < limitFor(kServers - next + running)) {
        const QString dir = dirs.filePath(QString::number(next++));
        QDir().mkpath(dir);
        ++running;
        bareRound(dir, [&] {
          --running;
          if (++finished == kServers)
            loop.quit();
          else
            fill();
        });
      }
    };
    wall.start();
    fill();
    loop.exec();
    totalMs += wall.elapsed();
  }
  s.bareMs = double(totalMs) / double(state.iterations());
}

BENCHMARK(BM_Bare50Rounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DelayTester50Servers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
