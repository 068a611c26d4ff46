#include "damagedentry.h"
#include "firetimer.h"
#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "platform/os/simcontrol.h"
#include "signallog.h"
#include "testmain.h"
#include "update/downloadprogress_p.h"
#include "update/installerfile.h"
#include "update/testhooks.h"
#include "update/updateinstaller.h"
#include "update/verifiedfile.h"
#include "updatesite.h"
#include "waits.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kInstallerPath = u"/dl/DavadVPN-Setup-0.6.0.exe"_s;
const QString kInstallerName = u"DavadVPN-Setup-0.6.0.exe"_s;
const QString kArguments = u"/SILENT /SP- /SUPPRESSMSGBOXES /NORESTART /DAVADUPDATE=1"_s;
constexpr qint64 kMiB = 1024 * 1024;
using davad::test::kWaitMs;

QString sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fake installer, padded behind its "exit" to `size` bytes so the download takes several reads.
QByteArray installerBody(qsizetype size = 0) {
  QByteArray body = readFile(QStringLiteral(DAVAD_FAKE_INSTALLER));
  while (body.size() < size)
    body += "# " + QByteArray(1000, 'x') + '\n';
  return body;
}

bool settled(const UpdateInstaller& installer) {
  const UpdateInstaller::State state = installer.state();
  return state != UpdateInstaller::Downloading && state != UpdateInstaller::Verifying &&
         state != UpdateInstaller::Launching;
}

// Runs `action` once, when the installer enters `state`.
void onState(UpdateInstaller& installer, UpdateInstaller::State state, std::function<void()> action) {
  QObject::connect(&installer, &UpdateInstaller::changed, &installer,
                   [&installer, state, action = std::move(action), done = false]() mutable {
                     if (!done && installer.state() == state) {
                       done = true;
                       action();
                     }
                   });
}

}  // namespace

class UpdateInstallerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::UpdateSite> m_site;
  std::unique_ptr<QTemporaryDir> m_root;
  QByteArray m_body;

  QString updatesDir() const { return m_root->path() + u"/updates"_s; }
  QString target() const { return updatesDir() + u'/' + kInstallerName; }
  QString launchedWith() const { return QString::fromUtf8(readFile(target() + u".args"_s)).trimmed(); }
  QStringList folderEntries(const QString& dir) const {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
  }

  update::Release release() const {
    return {u"0.6.0"_s, m_site->url(kInstallerPath), sha256(m_body), u"Исправления"_s, false, QString()};
  }

  void serveInstaller(const QByteArray& body) {
    m_body = body;
    m_site->serve(kInstallerPath, body);
  }

  static void runToEnd(UpdateInstaller& installer, const update::Release& release, bool autoLaunch = true) {
    installer.start(release, autoLaunch);
    QTRY_VERIFY_WITH_TIMEOUT(settled(installer), kWaitMs);
  }

 private Q_SLOTS:
  void initTestCase() { test::UpdateSite::trustCertificate(); }

  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("DAVAD_SIM_ROOT", (m_root->path() + u"/sim"_s).toUtf8());
    m_site = std::make_unique<test::UpdateSite>();
    QVERIFY(m_site->isListening());
    netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s, netpolicy::kSiteDomain});
    serveInstaller(installerBody());
  }
  void cleanup() {
    m_site.reset();
    netpolicy::testhooks::resetTrustedDomains();
    update::testhooks::setInstallerCap(0);
  }

  void downloadsVerifiesAndLaunches() {
    serveInstaller(installerBody(300 * 1024));
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    QSignalSpy quit(&installer, &UpdateInstaller::quitRequested);
    QList<UpdateInstaller::State> states;
    connect(&installer, &UpdateInstaller::changed, this, [&] {
      if (states.isEmpty() || states.last() != installer.state())
        states.append(installer.state());
    });

    runToEnd(installer, release());
    QCOMPARE(states,
             (QList<UpdateInstaller::State>{UpdateInstaller::Downloading, UpdateInstaller::Verifying,
                                            UpdateInstaller::Launching, UpdateInstaller::Installing}));
    QCOMPARE(installer.statusText(),
             u"Идёт установка версии 0.6.0 — приложение закроется и запустится снова"_s);
    QCOMPARE(
        test::firstArguments(log),
        (QStringList{
            u"Обновление: скачивание %1 (напрямую)"_s.arg(release().url),
            u"Обновление: %1 скачан, SHA-256 совпадает с подписанным файлом версий"_s.arg(kInstallerName),
            u"Обновление: установщик %1 запущен, приложение закрывается"_s.arg(kInstallerName),
        }));
    QCOMPARE(readFile(target()), m_body);
    QVERIFY(!QFile::exists(target() + u".part"_s));

    // Started with exactly the silent switches, while its file was held against writers.
    QCOMPARE(launchedWith().section(u' ', 1), kArguments);
    QVERIFY(QFile::exists(target() + u".held"_s));

    const QList<test::UpdateSite::Request> requests = m_site->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().headers.value("user-agent"), QByteArray("VodevUVO/0.5.8"));
    QCOMPARE(requests.first().headers.value("accept-language"), QByteArray("*"));
    QCOMPARE(requests.first().headers.value("accept-encoding"), QByteArray("identity"));
    QVERIFY(!requests.first().headers.contains("cookie"));

    QTimer* quitTimer = test::namedTimer(installer, u"installerQuitTimer"_s);
    QVERIFY(quitTimer->isActive());
    QCOMPARE(quitTimer->interval(), 300);
    QCOMPARE(quit.count(), 0);
    quitTimer->start(0);
    QVERIFY(quit.wait(kWaitMs));
    QCOMPARE(quit.first().at(0).toBool(), false);
    QVERIFY(!quitTimer->isActive());
    QCOMPARE(quit.count(), 1);
  }

  // Left alone, the toolkit asks for a compressed answer, decodes it and hides
  // its length, so neither the length check nor the percentage would work.
  void compressingServerSendsThePlainInstaller() {
    test::UpdateSite::Response response;
    response.body = installerBody(200 * 1024);
    response.compressing = true;
    m_body = response.body;
    m_site->setResponse(u"/final.exe"_s, response);
    m_site->redirect(kInstallerPath, u"/hop"_s, 301);
    m_site->redirect(u"/hop"_s, u"/final.exe"_s, 307);

    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    QList<int> percents;
    connect(&installer, &UpdateInstaller::changed, this, [&] {
      if (installer.state() == UpdateInstaller::Downloading && installer.statusText() != u"Скачивание…"_s)
        percents.append(installer.percent());
    });
    runToEnd(installer, release());
    QVERIFY2(installer.state() == UpdateInstaller::Installing,
             qPrintable(test::firstArguments(log).join(u'\n')));
    QCOMPARE(readFile(target()), m_body);
    QCOMPARE(m_site->requests().size(), 3);
    for (const test::UpdateSite::Request& request : m_site->requests())
      QCOMPARE(request.headers.value("accept-encoding"), QByteArray("identity"));
    QVERIFY(!percents.isEmpty());
    QVERIFY(percents.first() >= 0);
  }

  void startWhileBusyChangesNothing() {
    test::UpdateSite::Response stalled;
    stalled.contentLength = 1000;
    stalled.stall = true;
    m_site->setResponse(kInstallerPath, stalled);
    UpdateInstaller installer(updatesDir());
    installer.start(release(), true);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requests().size(), 1, kWaitMs);
    QCOMPARE(installer.state(), UpdateInstaller::Downloading);

    QSignalSpy changed(&installer, &UpdateInstaller::changed);
    update::Release other = release();
    other.version = u"0.7.0"_s;
    installer.start(other, false);
    QCOMPARE(installer.release().version, u"0.6.0"_s);
    QCOMPARE(installer.state(), UpdateInstaller::Downloading);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_site->requests().size(), 1);
  }

  void destroyingDuringADownloadLeavesNoPartFile() {
    test::UpdateSite::Response stalled;
    stalled.body = installerBody(2048 * 1024);
    stalled.stallAfter = 1024 * 1024;
    m_site->setResponse(kInstallerPath, stalled);
    auto* installer = new UpdateInstaller(updatesDir());
    int emitted = 0;
    installer->start(release(), true);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requests().size(), 1, kWaitMs);
    QCOMPARE(installer->state(), UpdateInstaller::Downloading);
    connect(installer, &UpdateInstaller::changed, this, [&] { ++emitted; });
    delete installer;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(emitted, 0);
    QCOMPARE(folderEntries(updatesDir()), QStringList());
  }

  void refusedLinks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("sha");
    const QString good = sha256(installerBody());
    const QString site = u"https://127.0.0.1/dl/"_s;
    QTest::addRow("upper-case extension") << site + u"DavadVPN-Setup.EXE"_s << good;
    QTest::addRow("two dots") << site + u"Davad..Setup.exe"_s << good;
    QTest::addRow("leading dot") << site + u".setup.exe"_s << good;
    QTest::addRow("122 characters") << site + QString(118, u'a') + u".exe"_s << good;
    QTest::addRow("encoded slash") << site + u"a%2F..%2Fsetup.exe"_s << good;
    QTest::addRow("untrusted host") << u"https://example.org/dl/setup.exe"_s << good;
    QTest::addRow("plain http") << u"http://127.0.0.1/dl/setup.exe"_s << good;
    QTest::addRow("short hash") << site + u"setup.exe"_s << good.left(63);
    QTest::addRow("not a hash") << site + u"setup.exe"_s << QString(64, u'g');
  }
  void refusedLinks() {
    QFETCH(QString, url);
    QFETCH(QString, sha);
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    installer.start({u"0.6.0"_s, url, sha, {}, false, {}}, true);
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), u"Не удалось обновить: ссылка на установщик не подходит"_s);
    QCOMPARE(test::firstArguments(log),
             QStringList{u"Обновление: ссылка %1 не подходит (имя файла, домен или SHA-256)"_s.arg(url)});
    QCOMPARE(installer.release().url, url);
    QVERIFY(!QFile::exists(updatesDir()));
  }

  void installerFileName_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addRow("plain") << u"https://davad.example/dl/DavadVPN_0.6-setup.exe?x=1"_s
                           << u"DavadVPN_0.6-setup.exe"_s;
    QTest::addRow("121 characters") << u"https://davad.example/"_s + QString(117, u'a') + u".exe"_s
                                    << QString(117, u'a') + u".exe"_s;
    QTest::addRow("decoded") << u"https://davad.example/dl/setup%2D1.exe"_s << u"setup-1.exe"_s;
    QTest::addRow("space") << u"https://davad.example/dl/setup%201.exe"_s << QString();
    QTest::addRow("no name") << u"https://davad.example/dl/"_s << QString();
    QTest::addRow("other ending") << u"https://davad.example/dl/setup.msi"_s << QString();
  }
  void installerFileName() {
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(update::installerFileName(url, u"windows"_s), name);
  }

  // A matching installer in the folder is reused (the manifest's hash in any
  // letter case), and everything else in the folder goes, links as links.
  void reusesAMatchingInstallerAndCleansTheFolder() {
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.path() + u"/keep.txt"_s, "not ours"));
    QVERIFY(QDir().mkpath(updatesDir() + u"/old/deeper"_s));
    QVERIFY(writeFile(target(), m_body));
    QVERIFY(writeFile(target() + u".part"_s, "half"));
    QVERIFY(writeFile(updatesDir() + u"/DavadVPN-Setup-0.5.0.exe"_s, "older"));
    QVERIFY(writeFile(updatesDir() + u"/.hidden"_s, "hidden"));
    QVERIFY(writeFile(updatesDir() + u"/old/deeper/file"_s, "x"));
    QVERIFY(QFile::link(outside.path(), updatesDir() + u"/link"_s));

    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    update::Release upper = release();
    upper.sha256 = upper.sha256.toUpper();
    runToEnd(installer, upper, false);
    QCOMPARE(installer.state(), UpdateInstaller::Ready);
    QCOMPARE(installer.statusText(), u"Версия 0.6.0 скачана и проверена"_s);
    QCOMPARE(test::firstArguments(log),
             QStringList{u"Обновление: %1 уже скачан и проверен"_s.arg(kInstallerName)});
    QCOMPARE(folderEntries(updatesDir()), QStringList{kInstallerName});
    QCOMPARE(readFile(outside.path() + u"/keep.txt"_s), QByteArray("not ours"));
    QVERIFY(m_site->requests().isEmpty());
  }

  // Entries that only a listing with system entries shows: a named pipe and a
  // link whose target is gone.
  void plantedSystemEntriesGo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("named pipe") << u"fifo"_s;
    QTest::addRow("dangling link") << u"link"_s;
  }
  void plantedSystemEntriesGo() {
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(updatesDir()));
    QVERIFY(writeFile(target(), m_body));
    const QString planted = updatesDir() + u"/version.dll"_s;
    if (kind == u"fifo"_s)
      QCOMPARE(mkfifo(QFile::encodeName(planted).constData(), 0600), 0);
    else
      QVERIFY(QFile::link(m_root->path() + u"/gone.dll"_s, planted));
    UpdateInstaller installer(updatesDir());
    runToEnd(installer, release(), false);
    QCOMPARE(installer.state(), UpdateInstaller::Ready);
    QCOMPARE(folderEntries(updatesDir()), QStringList{kInstallerName});
  }

  void onlyAFolderNamedUpdatesIsCleaned() {
    const QString downloads = m_root->path() + u"/downloads"_s;
    QVERIFY(QDir().mkpath(downloads + u"/sub"_s));
    QVERIFY(writeFile(downloads + u"/notes.txt"_s, "mine"));
    UpdateInstaller installer(downloads);
    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Installing);
    QVERIFY(folderEntries(downloads).contains(u"notes.txt"_s));
    QVERIFY(folderEntries(downloads).contains(u"sub"_s));
  }

  void mismatchingInstallerIsDownloadedAnew() {
    QVERIFY(QDir().mkpath(updatesDir()));
    QVERIFY(writeFile(target(), "tampered"));
    UpdateInstaller installer(updatesDir());
    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Installing);
    QCOMPARE(m_site->requests().size(), 1);
    QCOMPARE(readFile(target()), m_body);
  }

  void downloadsFolderUnavailable() {
    QVERIFY(writeFile(m_root->path() + u"/file"_s, "a file, not a folder"));
    const QString dir = m_root->path() + u"/file/updates"_s;
    UpdateInstaller installer(dir);
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    installer.start(release(), true);
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), u"Не удалось обновить: нет доступа к папке загрузок"_s);
    QCOMPARE(test::firstArguments(log),
             QStringList{u"Обновление: не создаётся папка %1"_s.arg(QDir::toNativeSeparators(dir))});
  }

  // An "updates" entry that is no real folder fails the update with a log
  // line naming it; nothing is written or removed where a link leads.
  void updatesEntryThatIsNoFolder_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : {u"file"_s, u"pipe"_s, u"link to a folder"_s, u"dangling link"_s})
      QTest::addRow("%s", qPrintable(kind)) << kind;
  }
  void updatesEntryThatIsNoFolder() {
    QFETCH(QString, kind);
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.path() + u"/keep.txt"_s, "not ours"));
    if (kind == u"link to a folder"_s)
      QVERIFY(QFile::link(outside.path(), updatesDir()));
    else if (kind == u"dangling link"_s)
      QVERIFY(QFile::link(outside.path() + u"/gone"_s, updatesDir()));
    else
      QVERIFY(test::placeEntry(kind, updatesDir()));
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    installer.start(release(), true);
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), u"Не удалось обновить: нет доступа к папке загрузок"_s);
    QCOMPARE(test::firstArguments(log),
             QStringList{
                 u"Обновление: на месте папки %1 лежит файл или ссылка — удалите или переименуйте его"_s.arg(
                     QDir::toNativeSeparators(updatesDir()))});
    QVERIFY(m_site->requests().isEmpty());
    QCOMPARE(folderEntries(outside.path()), QStringList{u"keep.txt"_s});
    QVERIFY(QFileInfo(updatesDir()).isSymLink() || QFileInfo::exists(updatesDir()));
  }

  // What stands at the installer's own name is hashed only as a regular file:
  // a pipe would hold the hash up, a device feed it without end. It goes, as
  // an entry, and the installer is downloaded.
  void installerNameThatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("pipe") << u"pipe"_s;
    QTest::addRow("link to an endless device") << u"/dev/zero"_s;
    QTest::addRow("link to the installer elsewhere") << u"link"_s;
  }
  void installerNameThatIsNoFile() {
    QFETCH(QString, kind);
    QTemporaryDir outside;
    const QString elsewhere = outside.path() + u'/' + kInstallerName;
    QVERIFY(writeFile(elsewhere, m_body));
    QVERIFY(QDir().mkpath(updatesDir()));
    QVERIFY(kind == u"link"_s ? QFile::link(elsewhere, target()) : test::placeEntry(kind, target()));
    QVERIFY(QFile::link(elsewhere, target() + u".part"_s));
    UpdateInstaller installer(updatesDir());
    runToEnd(installer, release(), false);
    QCOMPARE(installer.state(), UpdateInstaller::Ready);
    QCOMPARE(m_site->requests().size(), 1);
    QVERIFY(!QFileInfo(target()).isSymLink());
    QCOMPARE(readFile(target()), m_body);
    QCOMPARE(readFile(elsewhere), m_body);
    QCOMPARE(folderEntries(updatesDir()), QStringList{kInstallerName});
  }

  void downloadFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("userPart");
    QTest::addColumn<QString>("logText");
    QTest::addRow("404 with a large body")
        << u"404"_s << u"сервер ответил ошибкой 404"_s << u"ответ сервера HTTP 404"_s;
    QTest::addRow("600 MiB announced")
        << u"announced"_s << u"файл слишком большой"_s << u"установщик больше 512 МБ"_s;
    QTest::addRow("grows past the cap unannounced")
        << u"grows"_s << u"файл больше 1 МБ"_s << u"файл больше 1 МБ"_s;
    QTest::addRow("foreign redirect")
        << u"foreign redirect"_s << u"сервер переадресовал на чужой адрес"_s
        << u"переадресация на недопустимый адрес https://localhost:%1/elsewhere"_s;
    QTest::addRow("four redirects") << u"four redirects"_s << u"слишком много переадресаций"_s
                                    << u"больше 3 переадресаций"_s;
  }
  void downloadFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, userPart);
    QFETCH(QString, logText);
    test::UpdateSite::Response response;
    if (kind == u"404"_s) {
      // Written, this body would break the cap before the status is judged.
      update::testhooks::setInstallerCap(kMiB);
      response.status = 404;
      response.body = QByteArray(2 * kMiB, 'e');
      response.chunked = true;
      m_site->setResponse(kInstallerPath, response);
    } else if (kind == u"announced"_s) {
      response.contentLength = 600 * kMiB;
      response.stall = true;
      m_site->setResponse(kInstallerPath, response);
    } else if (kind == u"grows"_s) {
      update::testhooks::setInstallerCap(kMiB);
      response.body = installerBody(kMiB + kMiB / 2);
      response.chunked = true;
      m_site->setResponse(kInstallerPath, response);
    } else if (kind == u"foreign redirect"_s) {
      m_site->redirect(kInstallerPath, u"https://user:secret@localhost:%1/elsewhere"_s.arg(m_site->port()));
    } else {
      for (int hop = 0; hop < 4; ++hop)
        m_site->redirect(hop == 0 ? kInstallerPath : u"/hop%1"_s.arg(hop),
                         m_site->url(u"/hop%1"_s.arg(hop + 1)));
      m_site->serve(u"/hop4"_s, m_body);
    }

    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), u"Не удалось скачать обновление: "_s + userPart);
    QCOMPARE(log.last().at(0).toString(),
             u"Обновление: "_s + logText.replace(u"%1"_s, QString::number(m_site->port())));
    QCOMPARE(folderEntries(updatesDir()), QStringList());
  }

  void wrongHashIsRefused() {
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    update::Release wrong = release();
    wrong.sha256 = QString(64, u'A');
    runToEnd(installer, wrong);
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), u"Скачанный файл не прошёл проверку — обновление отменено"_s);
    QCOMPARE(
        log.last().at(0).toString(),
        u"Обновление: SHA-256 скачанного файла (%1…) не совпадает с подписанным (aaaaaaaaaaaaaaaa…)"_s.arg(
            sha256(m_body).left(16)));
    QCOMPARE(folderEntries(updatesDir()), QStringList());
  }

  void stallMidBodyEndsTheDownload() {
    test::UpdateSite::Response stalled;
    stalled.body = installerBody(2048 * 1024);
    stalled.stallAfter = 1024 * 1024;
    m_site->setResponse(kInstallerPath, stalled);
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    installer.start(release(), true);
    QTimer* stall = test::namedTimer(installer, u"installerStallTimer"_s);
    QCOMPARE(stall->interval(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(installer.percent() > 0, kWaitMs);
    QVERIFY(QFile::exists(target() + u".part"_s));
    stall->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(installer.state(), UpdateInstaller::Failed, kWaitMs);
    QCOMPARE(installer.statusText(), u"Не удалось скачать обновление: связь прервалась"_s);
    QCOMPARE(log.last().at(0).toString(), u"Обновление: нет данных 60 с"_s);
    QVERIFY(!QFile::exists(target() + u".part"_s));
  }

  // With a length, each whole percentage is announced once; without one the
  // megabytes are, and the hash alone decides.
  void progressIsAnnounced_data() {
    QTest::addColumn<bool>("announced");
    QTest::addRow("length announced") << true;
    QTest::addRow("no length") << false;
  }
  void progressIsAnnounced() {
    QFETCH(bool, announced);
    test::UpdateSite::Response response;
    response.body = installerBody(kMiB);
    response.chunked = !announced;
    m_body = response.body;
    m_site->setResponse(kInstallerPath, response);
    UpdateInstaller installer(updatesDir());
    QList<int> percents;
    QStringList progressTexts;
    connect(&installer, &UpdateInstaller::changed, this, [&] {
      if (installer.state() == UpdateInstaller::Downloading && installer.statusText() != u"Скачивание…"_s) {
        percents.append(installer.percent());
        progressTexts.append(installer.statusText());
      }
    });
    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Installing);
    QVERIFY(!percents.isEmpty());
    if (announced) {
      for (qsizetype i = 1; i < percents.size(); ++i)
        QVERIFY(percents.at(i) > percents.at(i - 1));
      QCOMPARE(percents.last(), 100);
      QCOMPARE(progressTexts.last(), u"Скачивание: 100% (1.0 из 1.0 МБ)"_s);
    } else {
      // Only a last report at the end may name the size it came to.
      QCOMPARE(percents.first(), -1);
      QVERIFY(std::all_of(percents.begin(), percents.end() - 1, [](int percent) { return percent == -1; }));
      static const QRegularExpression megabytes(u"^Скачивание: \\d+\\.\\d МБ$"_s);
      QVERIFY2(megabytes.match(progressTexts.first()).hasMatch(), qPrintable(progressTexts.first()));
    }
  }

  void progressTexts_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addRow("nothing yet") << 0LL << -1LL << -1 << u"Скачивание: 0.0 МБ"_s;
    QTest::addRow("unannounced") << 1572864LL << 0LL << -1 << u"Скачивание: 1.5 МБ"_s;
    QTest::addRow("past 21 MB") << 30LL * kMiB << 60LL * kMiB << 50 << u"Скачивание: 50% (30.0 из 60.0 МБ)"_s;
    QTest::addRow("gigabytes") << 3LL * 1024 * kMiB << 4LL * 1024 * kMiB << 75
                               << u"Скачивание: 75% (3072.0 из 4096.0 МБ)"_s;
    QTest::addRow("more than announced")
        << 2LL * kMiB << kMiB << 100 << u"Скачивание: 100% (2.0 из 1.0 МБ)"_s;
  }
  void progressTexts() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QFETCH(QString, text);
    const update::DownloadProgress progress = update::downloadProgress(received, total);
    QCOMPARE(progress.percent, percent);
    QCOMPARE(progress.text, text);
  }

  void launchFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<bool>("kept");
    QTest::addRow("modified") << u"modified"_s << u"Установщик был изменён до запуска — обновление отменено"_s
                              << u"SHA-256 не совпал перед запуском ShellExecuteEx"_s << false;
    QTest::addRow("disappeared") << u"disappeared"_s << u"Не удалось открыть установщик для проверки"_s
                                 << u"CreateFileW: ошибка 2"_s << false;
    QTest::addRow("prompt declined") << u"declined"_s
                                     << u"Запрос прав администратора отклонён — обновление не установлено"_s
                                     << u"окно UAC закрыто без согласия"_s << true;
    QTest::addRow("refused") << u"refused"_s << u"Windows не дала запустить установщик (ошибка 5)"_s
                             << u"ShellExecuteEx: ошибка 5"_s << true;
  }
  void launchFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, userText);
    QFETCH(QString, logText);
    QFETCH(bool, kept);
    UpdateInstaller installer(updatesDir());
    QSignalSpy log(&installer, &UpdateInstaller::logLine);
    QSignalSpy quit(&installer, &UpdateInstaller::quitRequested);
    // Between the verification and the start.
    onState(installer, UpdateInstaller::Launching, [&] {
      if (kind == u"modified"_s)
        QVERIFY(writeFile(target(), m_body + "# appended\n"));
      else if (kind == u"disappeared"_s)
        QVERIFY(QFile::remove(target()));
      else if (kind == u"refused"_s)
        QVERIFY(writeFile(target() + u".exit"_s, "5"));
    });
    os::sim::setFlag("uac-decline", kind == u"declined"_s);

    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Failed);
    QCOMPARE(installer.statusText(), userText);
    QCOMPARE(log.last().at(0).toString(), u"Обновление: "_s + logText);
    QCOMPARE(QFile::exists(target()), kept);
    QVERIFY(!test::namedTimer(installer, u"installerQuitTimer"_s)->isActive());
    QCOMPARE(quit.count(), 0);
    if (!kept)
      return;

    // The verified installer is started again without a download.
    os::sim::setFlag("uac-decline", false);
    QFile::remove(target() + u".exit"_s);
    runToEnd(installer, release());
    QCOMPARE(installer.state(), UpdateInstaller::Installing);
    QCOMPARE(m_site->requests().size(), 1);
    QCOMPARE(launchedWith().section(u' ', 1), kArguments);
  }

  void verifiedFile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("expectedSize");
    QTest::addColumn<QString>("expectedSha");
    QTest::addColumn<QString>("error");
    const QByteArray data = "installer bytes";
    QTest::addRow("matching") << data << qint64(data.size()) << sha256(data).toUpper() << QString();
    QTest::addRow("length unknown") << data << -1LL << sha256(data) << QString();
    QTest::addRow("short") << data << qint64(data.size() + 5) << sha256(data)
                           << u"файл скачан не полностью (15 из 20 байт)"_s;
    QTest::addRow("other hash") << data << -1LL << sha256("other")
                                << u"SHA-256 скачанного файла (%1…) не совпадает с подписанным (%2…)"_s.arg(
                                       sha256(data).left(16), sha256("other").left(16));
    QTest::addRow("past the cap") << QByteArray(2 * kMiB + 1, 'x') << -1LL << QString()
                                  << u"файл больше 2 МБ"_s;
  }
  // The part file is a new one of its owner's: a link at its name goes as a
  // link, and what it named keeps its bytes.
  void partFileNameThatIsALink() {
    const QString finalPath = m_root->path() + u"/setup.exe"_s;
    const QString other = m_root->path() + u"/store.dat"_s;
    QVERIFY(writeFile(other, "servers"));
    QVERIFY(QFile::link(other, finalPath + u".part"_s));
    const mode_t before = umask(0);
    update::VerifiedFile file;
    QString reason;
    const bool opened = file.open(finalPath, &reason);
    umask(before);
    QVERIFY2(opened, qPrintable(reason));
    struct stat info {};
    QCOMPARE(lstat(QFile::encodeName(finalPath + u".part"_s).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 0777, 0600u);
    QVERIFY(file.write("installer", kMiB, &reason));
    QVERIFY(file.finish(sha256("installer"), -1, &reason));
    QCOMPARE(readFile(finalPath), "installer"_ba);
    QCOMPARE(readFile(other), "servers"_ba);
  }

  void verifiedFile() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, expectedSize);
    QFETCH(QString, expectedSha);
    QFETCH(QString, error);
    const QString finalPath = m_root->path() + u"/setup.exe"_s;
    QVERIFY(writeFile(finalPath, "older"));
    QString reason;
    {
      update::VerifiedFile file;
      QVERIFY(file.open(finalPath, &reason));
      QVERIFY(QFile::exists(finalPath + u".part"_s));
      const bool written = file.write(data, 2 * kMiB, &reason);
      const bool ok = written && file.finish(expectedSha, expectedSize, &reason);
      QCOMPARE(ok, error.isEmpty());
      if (!ok)
        QCOMPARE(reason, error);
      QVERIFY(!QFile::exists(finalPath + u".part"_s));
    }
    // The sink going away never touches a verified installer.
    QCOMPARE(readFile(finalPath), error.isEmpty() ? data : QByteArray("older"));
  }
};

DAVAD_TEST_MAIN(UpdateInstallerTest)
#include "tst_updateinstaller.moc"
