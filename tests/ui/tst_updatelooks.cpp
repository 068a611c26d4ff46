#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "capture.h"
#include "looks.h"
#include "testmain.h"
#include "textlookup.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/uistate.h"
#include "ui/update/releasedialog.h"
#include "ui/update/updatebanner.h"
#include "uitestmain.h"
#include "updateworld.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

// Renders the update banner in each state and the release dialog, in the
// green glass and the black plain look. Set DAVAD_UI_PNG_DIR to a folder to
// get them as PNG files.
namespace {

using Download = test::UpdateWorld::Download;

void drive(test::UpdateWorld& world, const QString& state) {
  const update::Release release = *world.updater()->release();
  if (state == u"unknown-size"_s) {
    world.serveInstaller(release.version, Download::Stalled);
    world.startInstaller(release, UpdateInstaller::Downloading);
  } else if (state == u"failed"_s) {
    world.serveInstaller(release.version, Download::Missing);
    world.startInstaller(release, UpdateInstaller::Failed);
  } else if (state == u"installing"_s) {
    world.startInstaller(release, UpdateInstaller::Installing);
  }
}

}  // namespace

class UpdateLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }
  void cleanup() { test::resetLook(); }

  void banners_data() { test::addLookRows(test::LookSet::Review); }

  // One sheet of banners, one per state, top to bottom.
  void banners() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    uiState()->remove(u"update/dismissed"_s);

    const QStringList states{u"idle"_s, u"critical"_s, u"unknown-size"_s, u"installing"_s, u"failed"_s};
    std::vector<std::unique_ptr<test::UpdateWorld>> worlds;
    QList<UpdateBanner*> banners;
    test::Backdrop root;
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    for (const QString& state : states) {
      // Each world points the update seams at its own site while it offers.
      worlds.push_back(std::make_unique<test::UpdateWorld>());
      test::UpdateWorld& world = *worlds.back();
      world.offer(u"0.6.0"_s, state == u"critical"_s);
      drive(world, state);
      banners.append(new UpdateBanner(world.updater(), world.installer()));
      column->addWidget(banners.last());
    }
    column->addStretch();
    root.resize(440, 980);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // Every state offers the release: each banner shows.
    for (const UpdateBanner* banner : std::as_const(banners))
      QVERIFY(banner->isVisible());
    test::savePng(test::capture(&root, 2.0), u"update-banners-"_s + test::dataTag());
  }

  void dialogs_data() {
    QTest::addColumn<theme::Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QString>("state");
    QTest::addRow("green-glass-critical") << theme::Style::Green << true << u"critical"_s;
    QTest::addRow("green-glass-failed") << theme::Style::Green << true << u"failed"_s;
    QTest::addRow("black-plain-unknown-size") << theme::Style::Black << false << u"unknown-size"_s;
    QTest::addRow("black-plain-empty-notes") << theme::Style::Black << false << u"empty-notes"_s;
  }

  void dialogs() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    QFETCH(QString, state);
    test::applyStyledLook(style, glass);
    test::UpdateWorld world;
    update::Release release = world.releaseOf(u"0.6.0"_s, state == u"critical"_s);
    release.notes = state == u"empty-notes"_s ? QString()
                                              : u"• Быстрее подключение в режиме «Весь трафик»\n"
                                                u"• Исправлено зависание при выходе из сна\n"
                                                u"• Новые флаги серверов"_s;
    release.channel = u"https://t.me/davadvpn"_s;
    world.offer(release);
    drive(world, state);
    ReleaseDialog dialog(*world.updater()->release(), world.updater()->currentVersion(), world.installer());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(test::showsText<QLabel>(
        &dialog, release.notes.isEmpty() ? u"Описание изменений не указано."_s : release.notes));
    test::savePng(test::capture(&dialog, 2.0), u"release-dialog-"_s + test::dataTag());
  }
};

DAVAD_UI_LOOKS_MAIN(UpdateLooksTest)
#include "tst_updatelooks.moc"
