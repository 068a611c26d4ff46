#include "fakeservice.h"
#include "gen/runplan.h"
#include "import/subscription.h"
#include "platform/os/simcontrol.h"
#include "runtime/servicebackend.h"
#include "testmain.h"
#include "waits.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::FakeService;

namespace {

using davad::test::kWaitMs;

// A whole Xray configuration as a subscription serves it: one VLESS server
// with the stream settings `stream`, a direct outbound and `sections`.
QString xrayBody(const QString& stream, const QString& sections) {
  return uR"({"remarks": "hostile", "outbounds": [
      {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "vpn.example.com", "port": 443,
       "users": [{"id": "2b7e1516-28ae-4d2a-a6d2-0b6f1e0c9d11", "encryption": "none"}]}]}, "streamSettings": %1},
      {"tag": "direct", "protocol": "freedom"}]%2})"_s.arg(stream, sections);
}

// A VLESS share link over XHTTP whose "extra" parameter carries `extra`.
QString xhttpLink(const QByteArray& extra) {
  return u"vless://2b7e1516-28ae-4d2a-a6d2-0b6f1e0c9d11@vpn.example.com:443?type=xhttp&security=tls"
         "&sni=vpn.example.com&path=%2Fx&extra="_s +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(extra))) + u"#xhttp"_s;
}

QList<ProcSpec> processesOf(const RunPlan& plan) {
  QList<ProcSpec> processes;
  for (const CoreProcessSpec& process : plan.processes)
    processes.append({process.core, process.role, process.config, plan.mixedPort});
  return processes;
}

// A server as a subscription delivers it; `message` empty: the start goes
// out, its configuration without `gone` and with `kept`; otherwise the start
// fails with it and sends nothing.
struct Road {
  const char* name;
  QString body;
  QString message;
  QByteArray gone;
  QByteArray kept;
};

QList<Road> roads() {
  return {
      {"subscribed configuration with a routing mark",
       xrayBody(uR"({"sockopt": {"mark": 255, "interface": "eth0"}})"_s, QString()), QString(), "\"mark\"",
       R"("sockopt":{"interface":"eth0"})"},
      {"subscribed configuration with a redirect",
       uR"({"outbounds": [{"tag": "proxy", "protocol": "freedom", "settings": {"redirect": "127.0.0.1:22"}},
           {"tag": "vpn", "protocol": "trojan",
            "settings": {"servers": [{"address": "t.example.com", "port": 443, "password": "p"}]}}]})"_s,
       u"Поле redirect в исходящих Xray запрещено"_s,
       {},
       {}},
      {"probe target mapped into the LAN",
       xrayBody(u"{}"_s,
                uR"(, "observatory": {"subjectSelector": ["proxy"]},
                "dns": {"hosts": {"www.google.com": "192.168.1.1"}})"_s),
       u"Недопустимая запись hosts в DNS Xray: www.google.com"_s,
       {},
       {}},
      {"observatory probing through freedom",
       xrayBody(u"{}"_s, uR"(, "observatory": {"subjectSelector": ["direct"]})"_s),
       u"Проверка observatory через исходящее freedom запрещена"_s,
       {},
       {}},
      {"observatory probing every millisecond",
       xrayBody(u"{}"_s,
                uR"(, "observatory": {"subjectSelector": ["proxy"], "probeInterval": "1ms"},
                "burstObservatory": {"subjectSelector": ["proxy"], "pingConfig": {"Interval": "10ms"}})"_s),
       QString(), "ms\"", R"("probeInterval":"5m")"},
      {"link with socket options for the ECH query",
       xhttpLink(R"({"downloadSettings": {"address": "d.example.com", "port": 443, "network": "xhttp",
                 "security": "tls", "tlsSettings": {"serverName": "d.example.com",
                 "echSockopt": {"mark": 7, "interface": "eth0"}}}})"),
       QString(), "\"mark\"", R"("echSockopt":{"interface":"eth0"})"},
      {"link with an ECH query into the LAN",
       xhttpLink(R"({"downloadSettings": {"address": "d.example.com", "port": 443, "network": "xhttp",
                 "security": "tls", "tlsSettings": {"echConfigList": "d.example.com+udp://192.168.1.1:53"}}})"),
       u"Недопустимый адрес запроса ECH Xray"_s,
       {},
       {}},
  };
}

}  // namespace

// From a subscription body or a share link through the run plan to the
// privileged service: what a subscription can put into a configuration
// reaches the service only cleaned, or the start fails and nothing is sent.
class HostileRoads : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_tmp;
  QString m_pipe;

 private Q_SLOTS:
  void init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    qputenv("DAVAD_SIM_ROOT", m_tmp->filePath(u"sim"_s).toUtf8());
    os::sim::setSystemUid(getuid());
    m_pipe = m_tmp->filePath(u"service.sock"_s);
    qputenv("DAVAD_SERVICE_PIPE", m_pipe.toUtf8());
  }

  void cleanup() {
    qunsetenv("DAVAD_SERVICE_PIPE");
    qunsetenv("DAVAD_SIM_ROOT");
    m_tmp.reset();
  }

  void importedServerReachesTheService_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("gone");
    QTest::addColumn<QByteArray>("kept");

    for (const Road& road : roads())
      QTest::addRow("%s", road.name) << road.body << road.message << road.gone << road.kept;
  }

  void importedServerReachesTheService() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(QByteArray, gone);
    QFETCH(QByteArray, kept);
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    QCOMPARE(parsed.errors, QStringList());
    QCOMPARE(parsed.profiles.size(), 1);
    const AppSettings settings = AppSettings().patched(QJsonObject{{u"mode"_s, u"proxy"_s}});
    const RunPlan plan = buildRunPlan(parsed.profiles.first(), settings, GenEnv());
    QCOMPARE(plan.core, CoreKind::Xray);

    FakeService service(m_pipe);
    ServiceBackend backend(m_tmp->path());
    QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
    QVERIFY(availability.wait(kWaitMs));
    QSignalSpy started(&backend, &Backend::started);
    QSignalSpy failed(&backend, &Backend::failed);
    backend.start(processesOf(plan), QJsonObject{{u"profileId"_s, parsed.profiles.first().id}});

    if (!message.isEmpty()) {
      QCOMPARE(failed.count(), 1);
      QCOMPARE(failed.first().first().toString(), message);
      QSignalSpy stopped(&backend, &Backend::stopped);
      backend.stop();
      QVERIFY(stopped.wait(kWaitMs));
      QCOMPARE(service.lines(), QList<QByteArray>({"{\"cmd\":\"hello\"}", "{\"cmd\":\"stop\"}"}));
      return;
    }
    QVERIFY(started.wait(kWaitMs));
    QCOMPARE(failed.count(), 0);
    const QJsonObject sent = service.startedConfig();
    const QByteArray text = QJsonDocument(sent).toJson(QJsonDocument::Compact);
    QVERIFY2(!text.contains(gone), text.constData());
    QVERIFY2(text.contains(kept), text.constData());
  }
};

DAVAD_TEST_MAIN(HostileRoads)
#include "tst_hostileroads.moc"
