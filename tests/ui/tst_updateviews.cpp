#include <QCryptographicHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "ed25519signer.h"
#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "textlookup.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/update/progressline.h"
#include "ui/update/releasedialog.h"
#include "ui/update/updateactions.h"
#include "ui/update/updatebanner.h"
#include "uitestmain.h"
#include "update/testhooks.h"
#include "update/updateinstaller.h"
#include "update/updater.h"
#include "updatesite.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

const QString kManifestPath = u"/vodevuvo/latest.json"_s;
const QString kDismissedKey = u"update/dismissed"_s;
const QString kIdleDetail = u"Подписки и настройки при обновлении сохранятся."_s;
const QString kCriticalDetail = u"Важное обновление — установите его как можно скорее."_s;
constexpr int kWaitMs = 15000;
constexpr int kLivePercent = 1000;  // the installer's percentage, once known

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray seed() {
  const QJsonObject fixtures =
      QJsonDocument::fromJson(test::readFixture(u"update/fixtures/ed25519.json"_s)).object();
  return QByteArray::fromHex(
      fixtures.value(u"seeds"_s).toObject().value(u"publisher"_s).toString().toLatin1());
}

QString colourSheet(const QColor& colour) {
  return u"color: %1;"_s.arg(colour.name());
}

QString installerPath(const QString& version) {
  return u"/dl/DavadVPN-Setup-%1.exe"_s.arg(version);
}

// The fake installer, padded behind its "exit" so that part of it arrives
// before a stall.
QByteArray installerBody() {
  QByteArray body = readFile(QStringLiteral(DAVAD_FAKE_INSTALLER)) + "\n# ";
  body += QByteArray(256 * 1024 - body.size(), 'x');
  return body;
}

// How the installer's download answers.
enum class Download { Whole, Stalled, HalfThenStall, Missing };

}  // namespace

class UpdateViewsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::UpdateSite> m_site;
  std::unique_ptr<QTemporaryDir> m_root;
  std::unique_ptr<Updater> m_updater;
  std::unique_ptr<UpdateInstaller> m_installer;
  test::Ed25519Signer m_publisher{seed()};
  QByteArray m_body = installerBody();

  update::Release releaseOf(const QString& version, bool critical = false) const {
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex());
    return {version, m_site->url(installerPath(version)), sha, u"Исправления"_s, critical, QString()};
  }

  void serveInstaller(const QString& version, Download how) {
    test::UpdateSite::Response response;
    response.body = m_body;
    switch (how) {
      case Download::Whole:
        break;
      case Download::Stalled:
        response.stall = true;
        response.chunked = true;
        break;
      case Download::HalfThenStall:
        response.stallAfter = m_body.size() / 2;
        break;
      case Download::Missing:
        response.status = 404;
        response.body = "not found";
        break;
    }
    m_site->setResponse(installerPath(version), response);
  }

  // Publishes a signed manifest offering `version` and lets the updater find it.
  void offer(const QString& version, bool critical = false) {
    const update::Release release = releaseOf(version, critical);
    const QJsonObject section{{u"version"_s, version},
                              {u"url"_s, release.url},
                              {u"sha256"_s, release.sha256},
                              {u"notes"_s, release.notes},
                              {u"critical"_s, critical}};
    const QByteArray manifest = QJsonDocument(QJsonObject{{u"windows"_s, section}}).toJson();
    m_site->serve(kManifestPath, manifest);
    m_site->serve(kManifestPath + u".sig"_s, m_publisher.signatureFile(manifest));
    serveInstaller(version, Download::Whole);
    QSignalSpy finished(m_updater.get(), &Updater::finished);
    m_updater->check(true);
    QVERIFY(finished.wait(kWaitMs));
    QVERIFY2(m_updater->release() && m_updater->release()->version == version,
             qPrintable(m_updater->lastCheckText()));
  }

  void startInstaller(const update::Release& release, UpdateInstaller::State until, bool autoLaunch = true) {
    m_installer->start(release, autoLaunch);
    QTRY_COMPARE_WITH_TIMEOUT(m_installer->state(), until, kWaitMs);
  }

 private Q_SLOTS:
  void initTestCase() { test::UpdateSite::trustCertificate(); }

  void init() {
    m_site = std::make_unique<test::UpdateSite>();
    QVERIFY(m_site->isListening());
    m_root = std::make_unique<QTemporaryDir>();
    netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s, netpolicy::kSiteDomain});
    update::testhooks::setManifestUrl(m_site->url(kManifestPath));
    update::testhooks::setBuiltInKeys({m_publisher.publicKeyBase64()});
    m_updater = std::make_unique<Updater>();
    m_installer = std::make_unique<UpdateInstaller>(m_root->path() + u"/updates"_s);
    uiState()->remove(kDismissedKey);
  }
  void cleanup() {
    m_installer.reset();
    m_updater.reset();
    m_site.reset();
    netpolicy::testhooks::resetTrustedDomains();
    update::testhooks::setManifestUrl({});
    update::testhooks::resetBuiltInKeys();
  }

  void bannerHidesAPostponedVersionUntilTheNextOne() {
    UpdateBanner banner(m_updater.get(), m_installer.get());
    QVERIFY(banner.isHidden());
    offer(u"0.6.0"_s);
    QVERIFY(!banner.isHidden());
    QCOMPARE(banner.accessibleName(), u"Доступна версия 0.6.0"_s);
    QCOMPARE(test::findByText<QLabel>(&banner, kIdleDetail)->styleSheet(), colourSheet(theme::muted));

    test::findByText<QPushButton>(&banner, u"Позже"_s)->click();
    QCOMPARE(uiState()->value(kDismissedKey).toString(), u"0.6.0"_s);
    QVERIFY(banner.isHidden());
    offer(u"0.6.0"_s);
    QVERIFY(banner.isHidden());
    offer(u"0.6.1"_s);
    QVERIFY(!banner.isHidden());
  }

  void criticalReleaseCannotBePostponed() {
    UpdateBanner banner(m_updater.get(), m_installer.get());
    offer(u"0.6.0"_s, true);
    QPushButton* later = test::findByText<QPushButton>(&banner, u"Позже"_s);
    QVERIFY(later->isHidden());
    QCOMPARE(test::findByText<QLabel>(&banner, kCriticalDetail)->styleSheet(), colourSheet(theme::warn));
    later->click();
    QVERIFY(!uiState()->contains(kDismissedKey));
    QVERIFY(!banner.isHidden());

    // A version the user postponed while it was not critical returns when it becomes critical.
    uiState()->setValue(kDismissedKey, u"0.6.0"_s);
    banner.refresh();
    QVERIFY(!banner.isHidden());
  }

  void viewsFollowTheInstaller_data() {
    QTest::addColumn<Download>("download");
    QTest::addColumn<bool>("autoLaunch");
    QTest::addColumn<UpdateInstaller::State>("state");
    QTest::addColumn<bool>("showsStatus");  // else the idle texts
    QTest::addColumn<bool>("failureColour");
    QTest::addColumn<int>("progress");  // -2: hidden
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("laterShown");

    QTest::addRow("size unknown") << Download::Stalled << true << UpdateInstaller::Downloading << true
                                  << false << -1 << u"Обновляем…"_s << false << false;
    QTest::addRow("half downloaded") << Download::HalfThenStall << true << UpdateInstaller::Downloading
                                     << true << false << kLivePercent << u"Обновляем…"_s << false << false;
    QTest::addRow("installing") << Download::Whole << true << UpdateInstaller::Installing << true << false
                                << 100 << u"Обновляем…"_s << false << false;
    QTest::addRow("ready") << Download::Whole << false << UpdateInstaller::Ready << false << false << -2
                           << u"Обновить"_s << true << true;
    QTest::addRow("failed") << Download::Missing << true << UpdateInstaller::Failed << true << true << -2
                            << u"Повторить"_s << true << true;
  }

  void viewsFollowTheInstaller() {
    QFETCH(Download, download);
    QFETCH(bool, autoLaunch);
    QFETCH(UpdateInstaller::State, state);
    QFETCH(bool, showsStatus);
    QFETCH(bool, failureColour);
    QFETCH(int, progress);
    QFETCH(QString, action);
    QFETCH(bool, enabled);
    QFETCH(bool, laterShown);

    offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater.get(), m_installer.get());
    ReleaseDialog dialog(*m_updater->release(), m_updater->currentVersion(), m_installer.get());
    serveInstaller(u"0.6.0"_s, download);
    startInstaller(*m_updater->release(), state, autoLaunch);
    if (download == Download::HalfThenStall)
      QTRY_VERIFY_WITH_TIMEOUT(m_installer->percent() > 0, kWaitMs);

    const QString status = m_installer->statusText();
    const QString bannerText = showsStatus ? status : kIdleDetail;
    const QString sheet = colourSheet(failureColour ? theme::danger : theme::muted);
    QCOMPARE(test::findByText<QLabel>(&banner, bannerText)->styleSheet(), sheet);
    auto* line = banner.findChild<ProgressLine*>();
    QCOMPARE(line->isHidden(), progress == -2);
    QCOMPARE(line->value(), progress == -2             ? 100
                            : progress == kLivePercent ? m_installer->percent()
                                                       : progress);
    QPushButton* update = test::findNamed<QPushButton>(&banner, u"primary"_s);
    QCOMPARE(update->text(), action);
    QCOMPARE(update->isEnabled(), enabled);
    QCOMPARE(!test::findByText<QPushButton>(&banner, u"Позже"_s)->isHidden(), laterShown);

    auto* hint = test::findNamed<QLabel>(&dialog, u"hint"_s);
    QCOMPARE(hint->text(), showsStatus ? status : ReleaseDialog::installHint(m_updater->release()->url));
    QCOMPARE(hint->styleSheet(), failureColour ? colourSheet(theme::danger) : QString());
    QCOMPARE(dialog.findChild<ProgressLine*>()->isHidden(), progress == -2);
    QCOMPARE(test::findNamed<QPushButton>(&dialog, u"primary"_s)->text(), action);
    QCOMPARE(test::findNamed<QPushButton>(&dialog, u"primary"_s)->isEnabled(), enabled);
    // The download page is the manual way out of a failure only.
    QCOMPARE(!test::findByText<QPushButton>(&dialog, u"Страница загрузки"_s)->isHidden(), failureColour);
  }

  // The installer still works on an older release: the new one looks idle
  // and may be started, but the busy installer ignores the start.
  void installerBusyWithAnotherVersionIsNotShown() {
    offer(u"0.6.0"_s);
    serveInstaller(u"0.5.9"_s, Download::Stalled);
    startInstaller(releaseOf(u"0.5.9"_s), UpdateInstaller::Downloading);

    UpdateBanner banner(m_updater.get(), m_installer.get());
    ReleaseDialog dialog(*m_updater->release(), m_updater->currentVersion(), m_installer.get());
    QVERIFY(banner.findChild<ProgressLine*>()->isHidden());
    QVERIFY(test::showsText<QLabel>(&banner, kIdleDetail));
    QPushButton* update = test::findNamed<QPushButton>(&banner, u"primary"_s);
    QVERIFY(update->isEnabled());
    QVERIFY(test::findNamed<QPushButton>(&dialog, u"primary"_s)->isEnabled());
    QVERIFY(dialog.findChild<ProgressLine*>()->isHidden());

    update->click();
    test::findNamed<QPushButton>(&dialog, u"primary"_s)->click();
    startUpdate(m_installer.get(), *m_updater->release());
    QCOMPARE(m_installer->release().version, u"0.5.9"_s);
    QCOMPARE(m_installer->state(), UpdateInstaller::Downloading);
  }

  void startsTheOfferedRelease() {
    offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater.get(), m_installer.get());
    test::findNamed<QPushButton>(&banner, u"primary"_s)->click();
    QCOMPARE(m_installer->release(), *m_updater->release());
    QTRY_COMPARE_WITH_TIMEOUT(m_installer->state(), UpdateInstaller::Installing, kWaitMs);
  }

  void withoutInstallerOnlyTheDownloadPageIsOffered() {
    offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater.get(), nullptr);
    QVERIFY(!banner.isHidden());
    QVERIFY(!test::findNamed<QPushButton>(&banner, u"primary"_s)->isEnabled());
    ReleaseDialog dialog(*m_updater->release(), m_updater->currentVersion(), nullptr);
    QVERIFY(!test::findNamed<QPushButton>(&dialog, u"primary"_s)->isEnabled());
    QPushButton* page = test::findByText<QPushButton>(&dialog, u"Страница загрузки"_s);
    QVERIFY(!page->isHidden());
    QVERIFY(page->toolTip().startsWith(u"https://"_s + netpolicy::kSiteDomain + u'/'));
  }

  void progressLineFill_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("filledTo");  // of 200 px
    QTest::addRow("unknown size") << -1 << 50;
    QTest::addRow("none") << 0 << 0;
    QTest::addRow("half") << 50 << 100;
    QTest::addRow("full") << 100 << 200;
  }

  void progressLineFill() {
    QFETCH(int, value);
    QFETCH(int, filledTo);
    ProgressLine line;
    line.resize(200, 4);
    line.setValue(value);
    const QImage image = line.grab().toImage();
    const auto isGreen = [&](int x) { return image.pixelColor(x, 2) == theme::green; };
    if (filledTo > 4)
      QVERIFY(isGreen(filledTo - 4));
    if (filledTo < 196)
      QVERIFY(!isGreen(filledTo + 4));
  }

  void installHintByFileEnding_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("start");
    QTest::addRow("deb") << u"https://davad.example/dl/davad_0.6.0_amd64.deb"_s
                         << u"«Обновить» скачает пакет"_s;
    QTest::addRow("tar.gz in capitals")
        << u"https://davad.example/dl/davad-0.6.0.TAR.GZ"_s << u"«Обновить» скачает архив"_s;
    QTest::addRow("query after the name")
        << u"https://davad.example/dl/davad-0.6.0.tar.gz?x=1"_s << u"«Обновить» скачает архив"_s;
    QTest::addRow("exe") << u"https://davad.example/dl/DavadVPN-Setup.exe"_s
                         << u"«Обновить» скачает установщик"_s;
    QTest::addRow("deb only in the folder")
        << u"https://davad.example/x.deb/setup.exe"_s << u"«Обновить» скачает установщик"_s;
  }

  void installHintByFileEnding() {
    QFETCH(QString, url);
    QFETCH(QString, start);
    QVERIFY2(ReleaseDialog::installHint(url).startsWith(start), qPrintable(ReleaseDialog::installHint(url)));
  }

  void dialogShowsNotesAndOnlyAcceptedChannels() {
    update::Release bare = releaseOf(u"0.6.0"_s);
    bare.notes.clear();
    bare.channel = u"https://evil.example/channel"_s;
    ReleaseDialog empty(bare, u"0.5.8"_s, m_installer.get());
    QCOMPARE(test::findByText<QLabel>(&empty, u"Описание изменений не указано."_s)->styleSheet(),
             colourSheet(theme::muted));
    QVERIFY(!test::showsText<QPushButton>(&empty, u"Открыть Telegram-канал"_s));
    QVERIFY(!test::showsText<QLabel>(&empty, kCriticalDetail));
    QVERIFY(test::showsText<QLabel>(&empty, u"Сейчас установлена версия 0.5.8"_s));

    update::Release full = releaseOf(u"0.6.0"_s, true);
    full.notes = u"<b>Быстрее</b> & стабильнее"_s;
    full.channel = u"https://t.me/davadvpn"_s;
    ReleaseDialog rich(full, u"0.5.8"_s, m_installer.get());
    QCOMPARE(test::findByText<QLabel>(&rich, full.notes)->styleSheet(), colourSheet(theme::text));
    QCOMPARE(test::findByText<QPushButton>(&rich, u"Открыть Telegram-канал"_s)->toolTip(), full.channel);
    QVERIFY(test::showsText<QLabel>(&rich, kCriticalDetail));
  }

  void releaseDialogsOpenIndependently() {
    QWidget window;
    window.show();
    showReleaseDialog(m_updater.get(), m_installer.get(), &window);
    QVERIFY(window.findChildren<ReleaseDialog*>().isEmpty());

    offer(u"0.6.0"_s);
    showReleaseDialog(m_updater.get(), m_installer.get(), &window);
    showReleaseDialog(m_updater.get(), m_installer.get(), &window);
    const QList<ReleaseDialog*> dialogs = window.findChildren<ReleaseDialog*>();
    QCOMPARE(dialogs.size(), 2);
    for (ReleaseDialog* dialog : dialogs) {
      QVERIFY(dialog->isVisible());
      QCOMPARE(dialog->windowModality(), Qt::WindowModal);
      QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }

    // Both follow the installer; closing one leaves the other.
    serveInstaller(u"0.6.0"_s, Download::Missing);
    startInstaller(*m_updater->release(), UpdateInstaller::Failed);
    for (ReleaseDialog* dialog : dialogs)
      QCOMPARE(test::findNamed<QPushButton>(dialog, u"primary"_s)->text(), u"Повторить"_s);
    QPointer<ReleaseDialog> first = dialogs.first();
    first->close();
    QTRY_VERIFY(first.isNull());
    QVERIFY(dialogs.last()->isVisible());
  }
};

DAVAD_UI_TEST_MAIN(UpdateViewsTest)
#include "tst_updateviews.moc"
