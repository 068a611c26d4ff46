#include "ed25519signer.h"
#include "firetimer.h"
#include "freeport.h"
#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "signallog.h"
#include "testmain.h"
#include "update/testhooks.h"
#include "update/updater.h"
#include "updatesite.h"
#include "waits.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTimer>

#include <memory>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kManifestPath = u"/vodevuvo/latest.json"_s;
const QString kSignaturePath = u"/vodevuvo/latest.json.sig"_s;
const QString kHighestKey = u"update/highestVersion"_s;
const QString kSha = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;
using davad::test::kWaitMs;

QByteArray manifestFor(const QString& version, bool critical = false) {
  const QJsonObject section{{u"version"_s, version},
                            {u"url"_s, u"https://davad.example/dl/setup-%1.exe"_s.arg(version)},
                            {u"sha256"_s, kSha},
                            {u"notes"_s, u"Исправления"_s},
                            {u"critical"_s, critical}};
  return QJsonDocument(QJsonObject{{u"windows"_s, section}}).toJson();
}

}  // namespace

class UpdaterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::UpdateSite> m_site;
  test::Ed25519Signer m_publisher{test::fixtureSeed(u"publisher"_s)};
  test::Ed25519Signer m_foreign{test::fixtureSeed(u"foreign"_s)};

  void publish(const QByteArray& manifest, const test::Ed25519Signer& signer) {
    m_site->serve(kManifestPath, manifest);
    m_site->serve(kSignaturePath, signer.signatureFile(manifest));
  }
  void publish(const QByteArray& manifest) { publish(manifest, m_publisher); }

  QList<QByteArray> requestedPaths() const {
    QList<QByteArray> paths;
    for (const test::UpdateSite::Request& request : m_site->requests())
      paths.append(request.path);
    return paths;
  }
  qsizetype manifestRequests() const { return requestedPaths().count(kManifestPath.toUtf8()); }

  // Whether a TLS connection to the test site gets through its handshake.
  static bool handshakeWithSite() {
    test::UpdateSite site;
    QSslSocket socket;
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    QSignalSpy failed(&socket, &QAbstractSocket::errorOccurred);
    socket.connectToHostEncrypted(u"127.0.0.1"_s, site.port());
    return QTest::qWaitFor([&] { return !encrypted.isEmpty() || !failed.isEmpty(); }, kWaitMs) &&
           !encrypted.isEmpty();
  }

  // Runs one check to its end and returns the manual flag it finished with.
  static bool runCheck(Updater& updater, bool manual = true) {
    QSignalSpy finished(&updater, &Updater::finished);
    updater.check(manual);
    if (!finished.wait(kWaitMs)) {
      QTest::qFail("the check did not finish", __FILE__, __LINE__);
      return false;
    }
    return finished.first().at(0).toBool();
  }

 private Q_SLOTS:
  void initTestCase() {
    test::UpdateSite::trustCertificate();
    if (!handshakeWithSite() && QSslSocket::activeBackend() == u"schannel"_s)
      QSKIP("Wine's schannel (over GnuTLS) cannot load the test site's certificate chain");
  }

  void init() {
    m_site = std::make_unique<test::UpdateSite>();
    QVERIFY(m_site->isListening());
    netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s, netpolicy::kSiteDomain});
    update::testhooks::setManifestUrl(m_site->url(kManifestPath));
    update::testhooks::setBuiltInKeys({m_publisher.publicKeyBase64()});
    update::testhooks::forgetHighestVersion();
  }
  void cleanup() {
    m_site.reset();
    netpolicy::testhooks::resetTrustedDomains();
    update::testhooks::setManifestUrl({});
    update::testhooks::resetBuiltInKeys();
  }

  void defaults() {
    Updater updater;
    QCOMPARE(updater.currentVersion(), u"0.5.8"_s);
    QCOMPARE(updater.outcome(), Updater::None);
    QVERIFY(!updater.checking());
    QVERIFY(!updater.release());
    // The built-in address lies on the trusted site, so redirects within it are approved.
    netpolicy::testhooks::resetTrustedDomains();
    QCOMPARE(updater.sourceUrl().path(), kManifestPath);
    QVERIFY(netpolicy::isTrustedSubscriptionUrl(updater.sourceUrl().toString(QUrl::FullyEncoded)));
  }

  void availableRelease() {
    Updater updater;
    QSignalSpy log(&updater, &Updater::logLine);
    QSignalSpy checking(&updater, &Updater::checkingChanged);
    QSignalSpy changed(&updater, &Updater::releaseChanged);
    publish(manifestFor(u"0.6.0"_s, true));

    QVERIFY(runCheck(updater));
    QCOMPARE(updater.outcome(), Updater::Available);
    QCOMPARE(updater.lastCheckText(), u"Доступна версия 0.6.0"_s);
    QVERIFY(updater.lastCheck().isValid());
    QVERIFY(!updater.checking());
    QCOMPARE(changed.count(), 1);
    const update::Release expected{
        u"0.6.0"_s, u"https://davad.example/dl/setup-0.6.0.exe"_s, kSha, u"Исправления"_s, true, QString()};
    QVERIFY(updater.release() == expected);
    // Manifest started, signature started, check complete.
    QCOMPARE(checking.count(), 3);
    QCOMPARE(test::firstArguments(log),
             (QStringList{
                 u"Обновления: загрузка: файл версий %1 (напрямую)"_s.arg(m_site->url(kManifestPath)),
                 u"Обновления: загрузка: файл подписи %1 (напрямую)"_s.arg(m_site->url(kSignaturePath)),
                 u"Обновления: подпись файла версий подтверждена (ключ 1)"_s,
                 u"Обновления: доступна версия 0.6.0 (у нас 0.5.8), важное обновление: "
                 "https://davad.example/dl/setup-0.6.0.exe"_s,
             }));

    const QList<test::UpdateSite::Request> requests = m_site->requests();
    QCOMPARE(requests.size(), 2);
    for (const test::UpdateSite::Request& request : requests) {
      QCOMPARE(request.method, QByteArray("GET"));
      QCOMPARE(request.headers.value("user-agent"), QByteArray("VodevUVO/0.5.8 (Windows)"));
      QCOMPARE(request.headers.value("accept-language"), QByteArray("*"));
      QVERIFY(!request.headers.contains("cookie"));
    }
  }

  // The held release survives failures, is not announced again when it is
  // found again, and goes when the site no longer offers anything newer.
  void releaseLifecycle() {
    Updater updater;
    QSignalSpy changed(&updater, &Updater::releaseChanged);
    QSignalSpy log(&updater, &Updater::logLine);
    publish(manifestFor(u"0.6.0"_s));
    runCheck(updater);
    QCOMPARE(changed.count(), 1);

    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::Available);
    QCOMPARE(changed.count(), 1);

    m_site->remove(kManifestPath);
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::Failed);
    QCOMPARE(updater.lastCheckText(), u"Не удалось проверить обновления: сервер ответил ошибкой 404"_s);
    QCOMPARE(log.last().at(0).toString(), u"Обновления: файл версий: ответ сервера HTTP 404"_s);
    QVERIFY(updater.release());
    QCOMPARE(changed.count(), 1);

    publish(manifestFor(u"0.6.1"_s));
    runCheck(updater);
    QCOMPARE(updater.release()->version, u"0.6.1"_s);
    QCOMPARE(changed.count(), 2);

    publish("{\"linux\": {}}");
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::NotOffered);
    QVERIFY(!updater.release());
    QCOMPARE(changed.count(), 3);
  }

  void upToDate() {
    Updater updater;
    QSignalSpy log(&updater, &Updater::logLine);
    publish(manifestFor(u"0.5.8"_s));
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::UpToDate);
    QCOMPARE(updater.lastCheckText(), u"Установлена последняя версия"_s);
    QCOMPARE(log.last().at(0).toString(),
             u"Обновления: в файле версия 0.5.8, у нас 0.5.8 — обновлений нет"_s);
    QVERIFY(!updater.release());
  }

  // A genuinely signed manifest of an older release, served again, neither
  // replaces the held release nor offers its own, in this run or a later one.
  void replayedManifestIsIgnored_data() {
    QTest::addColumn<QString>("replayed");
    QTest::addColumn<bool>("laterRun");
    QTest::addRow("older release") << u"0.6.0"_s << false;
    QTest::addRow("running version") << u"0.5.8"_s << false;
    QTest::addRow("older release, later run") << u"0.6.0"_s << true;
  }
  void replayedManifestIsIgnored() {
    QFETCH(QString, replayed);
    QFETCH(bool, laterRun);
    {
      Updater first;
      publish(manifestFor(u"0.7.0"_s));
      runCheck(first);
      QCOMPARE(first.release()->version, u"0.7.0"_s);
      if (!laterRun) {
        QSignalSpy changed(&first, &Updater::releaseChanged);
        QSignalSpy log(&first, &Updater::logLine);
        publish(manifestFor(replayed));
        runCheck(first);
        QCOMPARE(first.outcome(), Updater::Failed);
        QCOMPARE(first.lastCheckText(), u"Не удалось проверить обновления: файл версий устарел"_s);
        QCOMPARE(log.last().at(0).toString(),
                 u"Обновления: файл версий %1 старее уже проверенного 0.7.0 — пропущен"_s.arg(replayed));
        QCOMPARE(first.release()->version, u"0.7.0"_s);
        QCOMPARE(changed.count(), 0);
        return;
      }
    }
    const QSettings onDisk(test::dataPath(u"state.ini"_s), QSettings::IniFormat);
    QCOMPARE(onDisk.value(kHighestKey).toString(), u"0.7.0"_s);
    Updater later;
    publish(manifestFor(replayed));
    runCheck(later);
    QCOMPARE(later.outcome(), Updater::Failed);
    QVERIFY(!later.release());
  }

  void notOffered_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("logText");
    QTest::addRow("signature missing")
        << u"no signature"_s << u"Файл версий не подписан — обновление не предлагается"_s
        << u"Обновления: нет файла подписи latest.json.sig (HTTP 404) — файл версий не читается"_s;
    QTest::addRow("foreign signature")
        << u"foreign"_s << u"Файл версий не прошёл проверку подписи — обновление не предлагается"_s
        << u"Обновления: подпись файла версий не принята: подпись не подходит ни к одному ключу приложения — "
           "файл изменён или подписан чужим ключом"_s;
    QTest::addRow("url null") << u"url null"_s
                              << u"Файл версий не прошёл проверку — обновление не предлагается"_s
                              << u"Обновления: раздел «windows» пропущен: ссылка url не https или не с сайта "
                                 "сервиса: null"_s;
    QTest::addRow("no section") << u"no section"_s << u"Новых версий для Windows пока нет"_s
                                << u"Обновления: нет раздела «windows» — обновлений нет"_s;
  }
  void notOffered() {
    QFETCH(QString, kind);
    QFETCH(QString, userText);
    QFETCH(QString, logText);
    Updater updater;
    publish(manifestFor(u"0.6.0"_s));
    runCheck(updater);
    QVERIFY(updater.release());

    QSignalSpy changed(&updater, &Updater::releaseChanged);
    QSignalSpy log(&updater, &Updater::logLine);
    if (kind == u"no signature"_s) {
      m_site->remove(kSignaturePath);
    } else if (kind == u"foreign"_s) {
      publish(manifestFor(u"0.6.1"_s), m_foreign);
    } else if (kind == u"url null"_s) {
      publish("{\"windows\": {\"version\": \"0.6.1\", \"url\": null, \"sha256\": \"" + kSha.toUtf8() +
              "\"}}");
    } else {
      publish("{\"linux\": {}}");
    }
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::NotOffered);
    QCOMPARE(updater.lastCheckText(), userText);
    QCOMPARE(log.last().at(0).toString(), logText);
    QVERIFY(!updater.release());
    QCOMPARE(changed.count(), 1);
  }

  void failed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("userPart");
    QTest::addColumn<QString>("logText");  // %1: the site's port
    QTest::addRow("manifest 404") << u"manifest 404"_s << u"сервер ответил ошибкой 404"_s
                                  << u"файл версий: ответ сервера HTTP 404"_s;
    QTest::addRow("signature 500") << u"signature 500"_s << u"сервер ответил ошибкой 500"_s
                                   << u"файл подписи: ответ сервера HTTP 500"_s;
    QTest::addRow("announced 70000 bytes")
        << u"manifest too large"_s << u"файл версий слишком большой"_s << u"файл версий: больше 65536 байт"_s;
    QTest::addRow("unannounced 70000 bytes")
        << u"manifest too large, chunked"_s << u"файл версий слишком большой"_s
        << u"файл версий: больше 65536 байт"_s;
    QTest::addRow("signature of 1025 bytes") << u"signature too large"_s << u"файл подписи слишком большой"_s
                                             << u"файл подписи: больше 1024 байт"_s;
    QTest::addRow("redirect elsewhere") << u"foreign redirect"_s << u"сервер переадресовал на чужой адрес"_s
                                        << u"файл версий: переадресация на недопустимый адрес "
                                           "https://localhost:%1/elsewhere"_s;
    QTest::addRow("four redirects") << u"four redirects"_s << u"слишком много переадресаций"_s
                                    << u"файл версий: больше 3 переадресаций"_s;
    QTest::addRow("no server") << u"no server"_s << u"нет связи с сервером"_s
                               << u"файл версий: нет связи: Connection refused"_s;
    QTest::addRow("signed, but not an object")
        << u"array"_s << u"файл версий повреждён"_s << u"файл версий не прочитан: в файле не JSON-объект"_s;
  }
  void failed() {
    QFETCH(QString, kind);
    QFETCH(QString, userPart);
    QFETCH(QString, logText);
    publish(manifestFor(u"0.6.0"_s));
    test::UpdateSite::Response response;
    if (kind == u"manifest 404"_s) {
      m_site->remove(kManifestPath);
    } else if (kind == u"signature 500"_s) {
      m_site->serve(kSignaturePath, "oops", 500);
    } else if (kind == u"manifest too large"_s) {
      response.contentLength = 70000;
      response.stall = true;
      m_site->setResponse(kManifestPath, response);
    } else if (kind == u"manifest too large, chunked"_s) {
      response.body = QByteArray(70000, ' ');
      response.chunked = true;
      m_site->setResponse(kManifestPath, response);
    } else if (kind == u"signature too large"_s) {
      m_site->serve(kSignaturePath, QByteArray(1025, 'A'));
    } else if (kind == u"foreign redirect"_s) {
      m_site->redirect(kManifestPath, u"https://user:secret@localhost:%1/elsewhere"_s.arg(m_site->port()));
    } else if (kind == u"four redirects"_s) {
      for (int hop = 0; hop < 4; ++hop)
        m_site->redirect(hop == 0 ? kManifestPath : u"/hop%1"_s.arg(hop),
                         m_site->url(u"/hop%1"_s.arg(hop + 1)));
      m_site->serve(u"/hop4"_s, manifestFor(u"0.6.0"_s));
    } else if (kind == u"no server"_s) {
      update::testhooks::setManifestUrl(u"https://127.0.0.1:%1%2"_s.arg(test::freePort()).arg(kManifestPath));
    } else {
      publish("[]");
    }

    Updater updater;
    QSignalSpy log(&updater, &Updater::logLine);
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::Failed);
    QCOMPARE(updater.lastCheckText(), u"Не удалось проверить обновления: "_s + userPart);
    QCOMPARE(log.last().at(0).toString(),
             u"Обновления: "_s + logText.replace(u"%1"_s, QString::number(m_site->port())));
    QVERIFY(!requestedPaths().contains("/elsewhere"));
  }

  void followsUpToThreeVettedRedirects() {
    publish(manifestFor(u"0.6.0"_s));
    m_site->serve(u"/final.json"_s, manifestFor(u"0.6.0"_s));
    m_site->redirect(kManifestPath, u"/hop1"_s, 301);
    m_site->redirect(u"/hop1"_s, m_site->url(u"/hop2"_s), 307);
    m_site->redirect(u"/hop2"_s, u"final.json"_s, 308);

    Updater updater;
    QSignalSpy log(&updater, &Updater::logLine);
    runCheck(updater);
    QVERIFY2(updater.outcome() == Updater::Available, qPrintable(test::firstArguments(log).join(u'\n')));
    // The signature is asked for beside the address that was asked for, not the final one.
    QCOMPARE(requestedPaths(), (QList<QByteArray>{"/vodevuvo/latest.json", "/hop1", "/hop2", "/final.json",
                                                  "/vodevuvo/latest.json.sig"}));
  }

  void stalledServerEndsThroughTheWatchdog() {
    test::UpdateSite::Response stalled;
    stalled.body = manifestFor(u"0.6.0"_s);
    stalled.stall = true;
    m_site->setResponse(kManifestPath, stalled);

    Updater updater;
    QSignalSpy finished(&updater, &Updater::finished);
    QSignalSpy log(&updater, &Updater::logLine);
    updater.check(false);
    QTimer* watchdog = test::namedTimer(updater, u"updateWatchdog"_s);
    QVERIFY(watchdog->isActive());
    QCOMPARE(watchdog->interval(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requests().size(), 1, kWaitMs);
    watchdog->setInterval(50);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(updater.outcome(), Updater::Failed);
    QCOMPARE(updater.lastCheckText(), u"Не удалось проверить обновления: сервер не ответил вовремя"_s);
    QCOMPARE(log.last().at(0).toString(), u"Обновления: файл версий: нет ответа за 20 с"_s);
  }

  void destroyingDuringADownloadIsQuiet() {
    test::UpdateSite::Response stalled;
    stalled.stall = true;
    m_site->setResponse(kManifestPath, stalled);
    auto* updater = new Updater;
    updater->check(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requests().size(), 1, kWaitMs);
    int emitted = 0;
    connect(updater, &Updater::checkingChanged, this, [&] { ++emitted; });
    connect(updater, &Updater::finished, this, [&] { ++emitted; });
    delete updater;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(emitted, 0);
  }

  void proxyIsUsedExceptForLoopbackAddresses() {
    publish(manifestFor(u"0.6.0"_s));
    const int proxyPort = test::freePort();

    Updater updater;
    int asked = 0;
    updater.proxyProvider = [&] {
      ++asked;
      return QNetworkProxy(QNetworkProxy::Socks5Proxy, u"127.0.0.1"_s, proxyPort);
    };
    QSignalSpy log(&updater, &Updater::logLine);
    runCheck(updater);
    QCOMPARE(updater.outcome(), Updater::Available);
    QCOMPARE(asked, 0);
    QVERIFY(log.first().at(0).toString().endsWith(u"(напрямую)"_s));

    // A host name is not a loopback address, whatever it resolves to.
    netpolicy::testhooks::setTrustedDomains({u"localhost"_s, netpolicy::kSiteDomain});
    update::testhooks::setManifestUrl(m_site->url(kManifestPath, u"localhost"_s));
    log.clear();
    runCheck(updater);
    QCOMPARE(asked, 1);
    QCOMPARE(test::firstArguments(log).first(), u"Обновления: загрузка: файл версий %1 (через VPN)"_s.arg(
                                                    m_site->url(kManifestPath, u"localhost"_s)));
    QCOMPARE(updater.outcome(), Updater::Failed);
    QCOMPARE(updater.lastCheckText(), u"Не удалось проверить обновления: нет связи с сервером"_s);
  }

  void schedule() {
    publish(manifestFor(u"0.6.0"_s));
    Updater updater;
    QTimer* timer = test::namedTimer(updater, u"updateScheduleTimer"_s);
    QVERIFY(!timer->isActive());
    updater.startSchedule();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 15000);
    QVERIFY(!updater.checking());

    QSignalSpy finished(&updater, &Updater::finished);
    timer->start(0);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(timer->interval(), 12 * 60 * 60 * 1000);
    QVERIFY(timer->isActive());

    // A manual check does not move the schedule.
    runCheck(updater);
    QCOMPARE(timer->interval(), 12 * 60 * 60 * 1000);
    QVERIFY(timer->isActive());
  }

  void requestsWhileCheckingAreMerged_data() {
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("manual");
    QTest::addRow("manual during scheduled") << false << true << true;
    QTest::addRow("scheduled during manual") << true << false << true;
    QTest::addRow("both scheduled") << false << false << false;
  }
  void requestsWhileCheckingAreMerged() {
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(bool, manual);
    publish(manifestFor(u"0.6.0"_s));
    Updater updater;
    QSignalSpy finished(&updater, &Updater::finished);
    updater.check(first);
    QVERIFY(updater.checking());
    updater.check(second);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), manual);
    QCOMPARE(manifestRequests(), 1);
    // The next check starts afresh.
    QCOMPARE(runCheck(updater, false), false);
  }

  void timerTickDuringACheckStartsNothing() {
    publish(manifestFor(u"0.6.0"_s));
    Updater updater;
    updater.startSchedule();
    QTimer* timer = test::namedTimer(updater, u"updateScheduleTimer"_s);
    QSignalSpy finished(&updater, &Updater::finished);
    updater.check(true);
    timer->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(timer->interval(), 12 * 60 * 60 * 1000, kWaitMs);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(manifestRequests(), 1);
  }

  void restoreLastCheck() {
    Updater updater;
    QSignalSpy checking(&updater, &Updater::checkingChanged);
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-2);
    updater.restoreLastCheck(QDateTime(), u"ignored"_s);
    QVERIFY(!updater.lastCheck().isValid());

    updater.restoreLastCheck(earlier, QString(199, u'x') + u"😀"_s + QString(49, u'y'));
    QCOMPARE(updater.lastCheck(), earlier);
    QCOMPARE(updater.lastCheckText(), QString(199, u'x'));
    QCOMPARE(updater.outcome(), Updater::None);

    updater.restoreLastCheck(earlier.addDays(1), QString(250, u'z'));
    QCOMPARE(updater.lastCheck(), earlier);

    publish(manifestFor(u"0.5.8"_s));
    runCheck(updater);
    const QDateTime checked = updater.lastCheck();
    QVERIFY(checked > earlier);
    updater.restoreLastCheck(earlier, u"old"_s);
    QCOMPARE(updater.lastCheck(), checked);
    QCOMPARE(updater.lastCheckText(), u"Установлена последняя версия"_s);
  }
};

DAVAD_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
