#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "fakeservice.h"
#include "firetimer.h"
#include "platform/localsocket.h"
#include "platform/os/simcontrol.h"
#include "runtime/servicebackend.h"
#include "signallog.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::FakeService;
using davad::test::kWaitMs;

namespace {

const QString kUnavailable = u"Служба Davad VPN недоступна"_s;
// The refusal as logged with the reason `why`.
QString foreignPipeText(const QString& why) {
  return u"Канал службы Davad VPN открыт посторонней программой (%1) — подключение к нему отклонено, "
         u"служба считается недоступной"_s.arg(why);
}
const QString kNotService = u"канал обслуживает не процесс службы, работающей от имени системы"_s;

const QJsonObject kTag{{u"profileId"_s, u"p1"_s}, {u"core"_s, u"xray"_s}, {u"mixedPort"_s, 2080}};

// Runs the connection attempt the 2.5 s timer would make.
void fireReconnect(const ServiceBackend& backend) {
  test::fireTimer(backend, u"reconnectTimer"_s, 2500);
}

// The backend's events as one ordered list of texts.
struct EventLog : test::SignalLog {
  explicit EventLog(const ServiceBackend& backend) {
    watch(&backend, &Backend::started, u"started"_s);
    watch(&backend, &Backend::stopped, u"stopped"_s);
    watch(&backend, &Backend::failed, [](const QString& error) { return u"failed:"_s + error; });
    watch(&backend, &Backend::logLine,
          [](const QString& source, const QString& text) { return source + u":"_s + text; });
  }
};

}  // namespace

class ServiceBackendTest : public QObject {
  Q_OBJECT
  const QString m_pipe = qEnvironmentVariable("DAVAD_SERVICE_PIPE");

  // A backend that has greeted `service` and become available.
  std::unique_ptr<ServiceBackend> greetedBackend() {
    auto backend = std::make_unique<ServiceBackend>(QString{});
    QSignalSpy availability(backend.get(), &ServiceBackend::availabilityChanged);
    if (!availability.wait(kWaitMs))
      return nullptr;
    return backend;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(!m_pipe.isEmpty());
    test::prepareEnvironment();
    os::sim::setSystemUid(getuid());
  }

  void cleanup() { qputenv("DAVAD_SERVICE_PIPE", m_pipe.toUtf8()); }

  void unavailableServiceRefusesAtOnce_data() {
    QTest::addColumn<bool>("listening");
    QTest::addRow("no pipe") << false;
    QTest::addRow("no greeting yet") << true;
  }

  void unavailableServiceRefusesAtOnce() {
    QFETCH(bool, listening);
    std::unique_ptr<FakeService> service;
    if (listening) {
      service = std::make_unique<FakeService>(m_pipe);
      service->setReplies(u"hello"_s, {});
    }
    ServiceBackend backend(QString{});
    EventLog log(backend);
    if (service)
      QTRY_COMPARE_WITH_TIMEOUT(service->lines(), QList<QByteArray>{"{\"cmd\":\"hello\"}"}, kWaitMs);
    backend.start({{CoreKind::SingBox, u"main"_s, {}, 2080}}, kTag);
    backend.stop();
    QCOMPARE(log.entries(), QStringList({u"failed:"_s + kUnavailable, u"stopped"_s}));
    QVERIFY(!backend.available());
  }

  void greetingMakesTheServiceAvailable() {
    FakeService service(m_pipe);
    ServiceBackend backend(QString{});
    QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
    QVERIFY(availability.wait(kWaitMs));
    QVERIFY(backend.available());
    QCOMPARE(service.lines(), QList<QByteArray>{"{\"cmd\":\"hello\"}"});
    QCOMPARE(backend.hello(), FakeService::helloEvent());

    QJsonObject newer = FakeService::helloEvent();
    newer.insert(u"version"_s, u"1.3.0"_s);
    service.send({newer});
    QTRY_COMPARE_WITH_TIMEOUT(backend.hello(), newer, kWaitMs);
    QCOMPARE(availability.count(), 1);
  }

  // The server was proven before the socket could read from it, so what the
  // service says before our greeting reaches it is heard like any reply.
  void serviceThatSpeaksFirstIsHeard() {
    FakeService service(m_pipe);
    service.setReplies(u"hello"_s, {});
    connect(&service, &FakeService::clientConnected, &service, [&service] {
      service.send({FakeService::logEvent(u"app"_s, u"early"_s), FakeService::helloEvent(true, false, kTag)});
    });
    ServiceBackend backend(QString{});
    EventLog log(backend);
    QSignalSpy adopted(&backend, &ServiceBackend::adopted);
    QVERIFY(adopted.wait(kWaitMs));
    QCOMPARE(adopted.first().first().toJsonObject(), kTag);
    QVERIFY(backend.available());
    QCOMPARE(log.entries(), QStringList{u"app:early"_s});
  }

  void helloFlags_data() {
    QTest::addColumn<QJsonObject>("hello");
    QTest::addColumn<bool>("adopts");
    QTest::addColumn<bool>("stops");
    QTest::addRow("idle") << FakeService::helloEvent() << false << false;
    QTest::addRow("ready") << FakeService::helloEvent(true, false, kTag) << true << false;
    QTest::addRow("ready and running") << FakeService::helloEvent(true, true, kTag) << true << false;
    QTest::addRow("running only") << FakeService::helloEvent(false, true, kTag) << false << true;
    QTest::addRow("flags as text") << QJsonObject{{u"event"_s, u"hello"_s},
                                                  {u"ready"_s, u"true"_s},
                                                  {u"running"_s, 1},
                                                  {u"tag"_s, kTag}}
                                   << false << false;
  }

  void helloFlags() {
    QFETCH(QJsonObject, hello);
    QFETCH(bool, adopts);
    QFETCH(bool, stops);
    FakeService service(m_pipe);
    service.setReplies(u"hello"_s, {hello});
    service.setReplies(u"stop"_s, {});
    ServiceBackend backend(QString{});
    QSignalSpy adopted(&backend, &ServiceBackend::adopted);
    QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
    QVERIFY(availability.wait(kWaitMs));
    // A later command shows whether a "stop" went before it on the ordered pipe.
    backend.start({}, {});
    QTRY_COMPARE_WITH_TIMEOUT(service.commands().last().value(u"cmd"_s).toString(), u"start"_s, kWaitMs);

    QList<QByteArray> expected{"{\"cmd\":\"hello\"}"};
    if (stops)
      expected << "{\"cmd\":\"stop\"}";
    expected << "{\"cmd\":\"start\",\"processes\":[],\"tag\":{}}";
    QCOMPARE(service.lines(), expected);
    QCOMPARE(adopted.count(), adopts ? 1 : 0);
    if (adopts)
      QCOMPARE(adopted.first().first().toJsonObject(), kTag);
  }

  void leftoverCoresAreStoppedBeforeAStartFromTheAvailabilitySignal() {
    FakeService service(m_pipe);
    service.setReplies(u"hello"_s, {FakeService::helloEvent(false, true, kTag)});
    ServiceBackend backend(QString{});
    QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
    // The controller connects as soon as the service it waits for is there.
    connect(&backend, &ServiceBackend::availabilityChanged, this, [&backend] {
      if (backend.available())
        backend.start({}, kTag);
    });
    QVERIFY(availability.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.lines().size(), 3, kWaitMs);
    QCOMPARE(service.lines().at(1), "{\"cmd\":\"stop\"}");
    QCOMPARE(service.commands().at(2).value(u"cmd"_s).toString(), u"start"_s);
  }

  void startAndStopGoToTheService() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);
    // Configurations the sanitiser keeps as they are.
    const QList<ProcSpec> processes{
        {CoreKind::SingBox, u"front"_s,
         QJsonObject{{u"inbounds"_s, QJsonArray()},
                     {u"log"_s, QJsonObject{{u"level"_s, u"warn"_s}, {u"timestamp"_s, true}}},
                     {u"outbounds"_s, QJsonArray()}},
         9090},
        {CoreKind::Xray, u"main"_s, QJsonObject{{u"log"_s, QJsonObject{{u"loglevel"_s, u"warning"_s}}}},
         2080}};
    backend->start(processes, kTag);
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList{u"started"_s}, kWaitMs);
    QCOMPARE(service.lines().at(1),
             "{\"cmd\":\"start\",\"processes\":["
             "{\"config\":{\"inbounds\":[],\"log\":{\"level\":\"warn\",\"timestamp\":true},\"outbounds\":[]},"
             "\"core\":\"sing-box\",\"readyPort\":9090,\"role\":\"front\"},"
             "{\"config\":{\"log\":{\"loglevel\":\"warning\"}},\"core\":\"xray\",\"readyPort\":2080,\"role\":"
             "\"main\"}],"
             "\"tag\":{\"core\":\"xray\",\"mixedPort\":2080,\"profileId\":\"p1\"}}");

    backend->stop();
    backend->flush();
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList({u"started"_s, u"stopped"_s}), kWaitMs);
    QCOMPARE(service.lines().at(2), "{\"cmd\":\"stop\"}");
  }

  void startCarriesCleanedConfigurations() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);
    // A routing mark and a log file, which the sanitiser takes out.
    const QJsonObject config = QJsonDocument::fromJson(R"({"log": {"loglevel": "debug", "access": "a.log"},
        "outbounds": [{"protocol": "vless", "streamSettings": {"sockopt": {"mark": 255, "interface": "eth0"}}}]})")
                                   .object();
    backend->start({{CoreKind::Xray, u"main"_s, config, 2080}}, kTag);
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList{u"started"_s}, kWaitMs);
    const QJsonObject sent = service.startedConfig();
    QCOMPARE(sent, QJsonDocument::fromJson(R"({"log": {"loglevel": "debug"},
        "outbounds": [{"protocol": "vless", "streamSettings": {"sockopt": {"interface": "eth0"}}}]})")
                       .object());
  }

  void refusedConfigurationSendsNoStart() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);
    const QList<ProcSpec> processes{
        {CoreKind::SingBox, u"front"_s, QJsonObject(), 9090},
        {CoreKind::Xray, u"main"_s,
         QJsonDocument::fromJson(
             R"({"outbounds": [{"protocol": "freedom", "settings": {"redirect": "127.0.0.1:22"}}]})")
             .object(),
         2080}};
    backend->start(processes, kTag);
    QCOMPARE(log.entries(), QStringList{u"failed:Поле redirect в исходящих Xray запрещено"_s});
    // The stop that follows on the ordered pipe shows that nothing went before it.
    backend->stop();
    QTRY_COMPARE_WITH_TIMEOUT(log.entries().size(), 2, kWaitMs);
    QCOMPARE(service.lines(), QList<QByteArray>({"{\"cmd\":\"hello\"}", "{\"cmd\":\"stop\"}"}));
  }

  void mergedAndSplitEventsAreEachHandledOnce() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);

    service.send({FakeService::logEvent(u"sing-box"_s, u"a"_s), FakeService::failedEvent(u"Ошибка ядра"_s),
                  FakeService::logEvent(u"xray"_s, u"b"_s)});
    const QStringList merged{u"sing-box:a"_s, u"failed:Ошибка ядра"_s, u"xray:b"_s};
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), merged, kWaitMs);

    auto* socket = backend->findChild<QLocalSocket*>();
    QVERIFY(socket);
    QSignalSpy reads(socket, &QLocalSocket::readyRead);
    const QByteArray first = FakeService::frame(FakeService::logEvent(u"app"_s, u"c"_s));
    const QByteArray second = FakeService::frame(FakeService::event(u"stopped"_s));
    service.sendRaw(first.left(7));
    QVERIFY(reads.wait(kWaitMs));
    service.sendRaw(first.mid(7) + second.left(3));
    QVERIFY(reads.wait(kWaitMs));
    QCOMPARE(log.entries(), merged + QStringList{u"app:c"_s});
    service.sendRaw(second.mid(3));
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), merged + QStringList({u"app:c"_s, u"stopped"_s}), kWaitMs);
  }

  void malformedLinesAreSkipped() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);
    QSignalSpy availability(backend.get(), &ServiceBackend::availabilityChanged);
    service.sendRaw(
        "not json\n[1,2]\n\n{\"text\":\"no event\"}\n{\"event\":\"bogus\"}\n{\"event\":\"log\","
        "\"source\":\"xray\",\"text\":\"ok\"}\n{\"event\":\"failed\",\"error\":5}\n");
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList({u"xray:ok"_s, u"failed:"_s}), kWaitMs);
    QVERIFY(backend->available());
    QCOMPARE(availability.count(), 0);
  }

  void losingThePipeOnlyChangesAvailability() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    EventLog log(*backend);
    QSignalSpy availability(backend.get(), &ServiceBackend::availabilityChanged);
    backend->start({{CoreKind::SingBox, u"main"_s, {}, 2080}}, kTag);
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList{u"started"_s}, kWaitMs);

    service.dropClient();
    QVERIFY(availability.wait(kWaitMs));
    QVERIFY(!backend->available());
    QVERIFY(backend->hello().isEmpty());
    QCOMPARE(log.entries(), QStringList{u"started"_s});

    fireReconnect(*backend);
    QVERIFY(availability.wait(kWaitMs));
    QVERIFY(backend->available());
    QCOMPARE(availability.count(), 2);
  }

  // A squatter on the pipe greets at once, as the service would when asked:
  // it is refused before a byte of it is read, so the service never becomes
  // available and nothing goes to it. The log says which test refused it and
  // blames no process: the number the system gives is the creator's, which
  // may since belong to another program.
  void foreignPipeServerIsRefused() {
    os::sim::setSystemUid(getuid() + 1);
    os::sim::setProcessTable(
        {{static_cast<std::uint32_t>(getpid()), L"squat.exe", L"C:\\Temp\\squat.exe", L""}});
    FakeService service(m_pipe);
    connect(&service, &FakeService::clientConnected, &service,
            [&service] { service.send({FakeService::helloEvent(true, true, kTag)}); });
    QSignalSpy dropped(&service, &FakeService::clientDisconnected);
    ServiceBackend backend(QString{});
    QSignalSpy log(&backend, &Backend::logLine);
    QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
    QSignalSpy adopted(&backend, &ServiceBackend::adopted);
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0)
        fireReconnect(backend);
      QVERIFY(dropped.wait(kWaitMs));
    }
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.first(), QVariantList({u"app"_s, foreignPipeText(kNotService)}));
    QVERIFY(service.lines().isEmpty());
    QVERIFY(!backend.available());
    QCOMPARE(availability.count(), 0);
    QCOMPARE(adopted.count(), 0);
    backend.start({{CoreKind::SingBox, u"main"_s, {{u"password"_s, u"secret"_s}}, 2080}}, kTag);
    QVERIFY(service.lines().isEmpty());

    os::sim::setSystemUid(getuid());
    fireReconnect(backend);
    QVERIFY(availability.wait(kWaitMs));
    service.dropClient();
    QVERIFY(availability.wait(kWaitMs));

    // After an accepted connection a refusal is logged again.
    os::sim::setSystemUid(getuid() + 1);
    fireReconnect(backend);
    QVERIFY(dropped.wait(kWaitMs));
    QCOMPARE(log.count(), 2);
    QCOMPARE(log.last(), QVariantList({u"app"_s, foreignPipeText(kNotService)}));
  }

  // The line names the test that failed, and a process only when it is known
  // to serve the pipe now (Windows vouches for the service's running process).
  void refusalSaysWhichTestFailed_data() {
    QTest::addColumn<platform::RefusedServer>("server");
    QTest::addColumn<QString>("why");
    const QString owner = u"владелец канала — не система"_s;
    QTest::addRow("foreign owner") << platform::RefusedServer{os::PipeVerdict::ForeignOwner, 0, {}} << owner;
    QTest::addRow("foreign owner, the service's process")
        << platform::RefusedServer{os::PipeVerdict::ForeignOwner, 4321, u"C:\\Davad\\service.exe"_s}
        << owner + u"; сейчас его обслуживает C:\\Davad\\service.exe, процесс 4321"_s;
    QTest::addRow("not the service's process")
        << platform::RefusedServer{os::PipeVerdict::NotService, 0, {}} << kNotService;
    QTest::addRow("the service's process, path unreadable")
        << platform::RefusedServer{os::PipeVerdict::NotService, 4321, {}}
        << kNotService + u"; сейчас его обслуживает процесс 4321"_s;
    QTest::addRow("no process named")
        << platform::RefusedServer{} << u"система не назвала процесс, обслуживающий канал"_s;
  }

  void refusalSaysWhichTestFailed() {
    QFETCH(platform::RefusedServer, server);
    QFETCH(QString, why);
    QCOMPARE(refusedServerText(server), foreignPipeText(why));
  }

  void floodAbortsAndTheNextConnectionStartsClean() {
    FakeService service(m_pipe);
    auto backend = greetedBackend();
    QVERIFY(backend);
    QSignalSpy availability(backend.get(), &ServiceBackend::availabilityChanged);
    QSignalSpy dropped(&service, &FakeService::clientDisconnected);
    service.flood(8 * 1024 * 1024 + 1);
    QVERIFY(dropped.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(availability.count(), 1, kWaitMs);
    QVERIFY(!backend->available());

    // Left-over bytes would spoil the new greeting and keep the service unavailable.
    fireReconnect(*backend);
    QVERIFY(availability.wait(kWaitMs));
    QVERIFY(backend->available());
    QCOMPARE(backend->hello(), FakeService::helloEvent());
  }

  void emptyPipeVariableMeansTheDefaultName() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    qputenv("DAVAD_SERVICE_PIPE", "");
    {
      FakeService service(u"VodevUVO.Service"_s);
      QVERIFY(service.isListening());
      ServiceBackend backend(QString{});
      QSignalSpy availability(&backend, &ServiceBackend::availabilityChanged);
      QVERIFY(availability.wait(kWaitMs));
      QVERIFY(backend.available());
    }
    if (tmpdir.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmpdir);
  }
};

DAVAD_TEST_MAIN(ServiceBackendTest)
#include "tst_servicebackend.moc"
