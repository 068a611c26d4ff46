#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "import/netpolicy.h"
#include "textlookup.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/update/progressline.h"
#include "ui/update/releasedialog.h"
#include "ui/update/updateactions.h"
#include "ui/update/updatebanner.h"
#include "uitestmain.h"
#include "updateworld.h"
#include "waits.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

const QString kDismissedKey = u"update/dismissed"_s;
const QString kIdleDetail = u"Подписки и настройки при обновлении сохранятся."_s;
const QString kCriticalDetail = u"Важное обновление — установите его как можно скорее."_s;
using davad::test::kWaitMs;

QString colourSheet(const QColor& colour) {
  return u"color: %1;"_s.arg(colour.name());
}

using Download = test::UpdateWorld::Download;

}  // namespace

class UpdateViewsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::UpdateWorld> m_world;
  Updater* m_updater = nullptr;
  UpdateInstaller* m_installer = nullptr;

 private Q_SLOTS:
  void init() {
    m_world = std::make_unique<test::UpdateWorld>();
    m_updater = m_world->updater();
    m_installer = m_world->installer();
    uiState()->remove(kDismissedKey);
  }
  void cleanup() { m_world.reset(); }

  void bannerHidesAPostponedVersionUntilTheNextOne() {
    UpdateBanner banner(m_updater, m_installer);
    QVERIFY(banner.isHidden());
    m_world->offer(u"0.6.0"_s);
    QVERIFY(!banner.isHidden());
    QCOMPARE(banner.accessibleName(), u"Доступна версия 0.6.0"_s);
    QCOMPARE(test::findByText<QLabel>(&banner, kIdleDetail)->styleSheet(), colourSheet(theme::muted));

    test::findByText<QPushButton>(&banner, u"Позже"_s)->click();
    QCOMPARE(uiState()->value(kDismissedKey).toString(), u"0.6.0"_s);
    QVERIFY(banner.isHidden());
    m_world->offer(u"0.6.0"_s);
    QVERIFY(banner.isHidden());
    m_world->offer(u"0.6.1"_s);
    QVERIFY(!banner.isHidden());
  }

  void criticalReleaseCannotBePostponed() {
    UpdateBanner banner(m_updater, m_installer);
    m_world->offer(u"0.6.0"_s, true);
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

    m_world->offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater, m_installer);
    ReleaseDialog dialog(*m_updater->release(), m_updater->currentVersion(), m_installer);
    m_world->serveInstaller(u"0.6.0"_s, download);
    m_world->startInstaller(*m_updater->release(), state, autoLaunch);

    const QString status = m_installer->statusText();
    const QString bannerText = showsStatus ? status : kIdleDetail;
    const QString sheet = colourSheet(failureColour ? theme::danger : theme::muted);
    QCOMPARE(test::findByText<QLabel>(&banner, bannerText)->styleSheet(), sheet);
    auto* line = banner.findChild<ProgressLine*>();
    QCOMPARE(line->isHidden(), progress == -2);
    QCOMPARE(line->value(), progress == -2 ? 100 : progress);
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
    m_world->offer(u"0.6.0"_s);
    m_world->serveInstaller(u"0.5.9"_s, Download::Stalled);
    m_world->startInstaller(m_world->releaseOf(u"0.5.9"_s), UpdateInstaller::Downloading);

    UpdateBanner banner(m_updater, m_installer);
    ReleaseDialog dialog(*m_updater->release(), m_updater->currentVersion(), m_installer);
    QVERIFY(banner.findChild<ProgressLine*>()->isHidden());
    QVERIFY(test::showsText<QLabel>(&banner, kIdleDetail));
    QPushButton* update = test::findNamed<QPushButton>(&banner, u"primary"_s);
    QVERIFY(update->isEnabled());
    QVERIFY(test::findNamed<QPushButton>(&dialog, u"primary"_s)->isEnabled());
    QVERIFY(dialog.findChild<ProgressLine*>()->isHidden());

    update->click();
    test::findNamed<QPushButton>(&dialog, u"primary"_s)->click();
    startUpdate(m_installer, *m_updater->release());
    QCOMPARE(m_installer->release().version, u"0.5.9"_s);
    QCOMPARE(m_installer->state(), UpdateInstaller::Downloading);
  }

  void startsTheOfferedRelease() {
    m_world->offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater, m_installer);
    test::findNamed<QPushButton>(&banner, u"primary"_s)->click();
    QCOMPARE(m_installer->release(), *m_updater->release());
    QTRY_COMPARE_WITH_TIMEOUT(m_installer->state(), UpdateInstaller::Installing, kWaitMs);
  }

  void withoutInstallerOnlyTheDownloadPageIsOffered() {
    m_world->offer(u"0.6.0"_s);
    UpdateBanner banner(m_updater, nullptr);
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
    update::Release bare = m_world->releaseOf(u"0.6.0"_s);
    bare.notes.clear();
    bare.channel = u"https://evil.example/channel"_s;
    ReleaseDialog empty(bare, u"0.5.8"_s, m_installer);
    QCOMPARE(test::findByText<QLabel>(&empty, u"Описание изменений не указано."_s)->styleSheet(),
             colourSheet(theme::muted));
    QVERIFY(!test::showsText<QPushButton>(&empty, u"Открыть Telegram-канал"_s));
    QVERIFY(!test::showsText<QLabel>(&empty, kCriticalDetail));
    QVERIFY(test::showsText<QLabel>(&empty, u"Сейчас установлена версия 0.5.8"_s));

    update::Release full = m_world->releaseOf(u"0.6.0"_s, true);
    full.notes = u"<b>Быстрее</b> & стабильнее"_s;
    full.channel = u"https://t.me/davadvpn"_s;
    ReleaseDialog rich(full, u"0.5.8"_s, m_installer);
    QCOMPARE(test::findByText<QLabel>(&rich, full.notes)->styleSheet(), colourSheet(theme::text));
    QCOMPARE(test::findByText<QPushButton>(&rich, u"Открыть Telegram-канал"_s)->toolTip(), full.channel);
    QVERIFY(test::showsText<QLabel>(&rich, kCriticalDetail));
  }

  void releaseDialogsOpenIndependently() {
    QWidget window;
    window.show();
    showReleaseDialog(m_updater, m_installer, &window);
    QVERIFY(window.findChildren<ReleaseDialog*>().isEmpty());

    m_world->offer(u"0.6.0"_s);
    showReleaseDialog(m_updater, m_installer, &window);
    showReleaseDialog(m_updater, m_installer, &window);
    const QList<ReleaseDialog*> dialogs = window.findChildren<ReleaseDialog*>();
    QCOMPARE(dialogs.size(), 2);
    for (ReleaseDialog* dialog : dialogs) {
      QVERIFY(dialog->isVisible());
      QCOMPARE(dialog->windowModality(), Qt::WindowModal);
      QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }

    // Both follow the installer; closing one leaves the other.
    m_world->serveInstaller(u"0.6.0"_s, Download::Missing);
    m_world->startInstaller(*m_updater->release(), UpdateInstaller::Failed);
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
