#include <QApplication>
#include <QDateTime>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "capture.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "looks.h"
#include "testmain.h"
#include "teststore.h"
#include "ui/pages/homepage.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

// Renders the home page in each connection state, in the four looks and at
// the three widths of its arrangements. Set DAVAD_UI_PNG_DIR to a folder to
// get them as PNG files.
namespace {

using davad::test::kWaitMs;

StoreDocument richStore() {
  const QDateTime now = QDateTime::currentDateTime();
  Subscription s;
  s.id = u"s1"_s;
  s.name = u"Davad Premium"_s;
  s.url = u"https://sub.example/s1"_s;
  s.upload = 3LL << 30;
  s.download = 41LL << 30;
  s.total = 100LL << 30;
  s.expire = now.addDays(2).toSecsSinceEpoch();
  s.updatedAt = now.addSecs(-5 * 60).toMSecsSinceEpoch();
  s.webPageUrl = u"https://cabinet.example"_s;
  s.supportUrl = u"https://support.example"_s;
  s.announce = u"Плановые работы на серверах в Германии 14 марта с 02:00 до 04:00 МСК."_s;

  StoreDocument document = test::proxyStore({test::server(u"a"_s, u"🇩🇪 Франкфурт · Premium"_s, u"s1"_s),
                                             test::server(u"b"_s, u"🇳🇱 Амстердам"_s, u"s1"_s)},
                                            u"a"_s);
  document.subscriptions = {s};
  return document;
}

// A download curve of two minutes, for a speed graph that is full.
void feedTraffic(AppController& controller) {
  qint64 totalUp = 0;
  qint64 totalDown = 0;
  for (int i = 0; i < 120; ++i) {
    const qint64 down = 400000 + 900000 * ((i * 37) % 23) / 23 + (i % 17 == 3 ? 2500000 : 0);
    const qint64 up = down / 6;
    totalUp += up;
    totalDown += down;
    Q_EMIT controller.traffic(up, down, totalUp, totalDown);
  }
  for (int ms : {64, 71, 58, 90, 66, -3, 61, 140, 70, 63, 59, 75})
    Q_EMIT controller.activeLatencyChanged(ms);
}

}  // namespace

class HomeLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }
  void cleanup() { test::resetLook(); }

  void states_data() {
    QTest::addColumn<theme::Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSize>("size");
    const QList<std::tuple<QString, theme::Style, bool>> looks{
        {u"green-glass"_s, theme::Style::Green, true},
        {u"green-plain"_s, theme::Style::Green, false},
        {u"black-glass"_s, theme::Style::Black, true},
        {u"black-plain"_s, theme::Style::Black, false}};
    for (const auto& [look, style, glass] : looks) {
      for (const QString& state :
           {u"empty"_s, u"disconnected"_s, u"connecting"_s, u"connected"_s, u"error"_s})
        QTest::addRow("%s-%s-430", qPrintable(look), qPrintable(state))
            << style << glass << state << QSize(430, 800);
      QTest::addRow("%s-connected-1000", qPrintable(look))
          << style << glass << u"connected"_s << QSize(1000, 700);
      QTest::addRow("%s-connected-1300", qPrintable(look))
          << style << glass << u"connected"_s << QSize(1300, 850);
    }
    QTest::addRow("green-glass-disconnected-1300")
        << theme::Style::Green << true << u"disconnected"_s << QSize(1300, 850);
  }

  void states() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    QFETCH(QString, state);
    QFETCH(QSize, size);
    test::applyStyledLook(style, glass);
    uiState()->remove(u"dismissedAnnounce"_s);

    test::ControllerWorld world;
    if (state != u"empty"_s)
      test::writeStore(world, richStore());
    if (state == u"connecting"_s)
      world.setCoreControl(
          QJsonObject{{u"xray"_s, QJsonObject{{u"main"_s, QJsonObject{{u"listen"_s, u"never"_s}}}}}});
    if (state == u"error"_s)
      world.setCoreControl(QJsonObject{
          {u"xray"_s, QJsonObject{{u"main"_s, QJsonObject{{u"exitCode"_s, 3}, {u"listen"_s, u"never"_s}}}}}});
    AppController& controller = world.controller();

    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new HomePage(&controller);
    layout->addWidget(page);
    root.resize(size);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    if (state == u"connecting"_s) {
      controller.toggleConnection();
      QCOMPARE(controller.status(), ConnStatus::Connecting);
    } else if (state == u"connected"_s) {
      controller.toggleConnection();
      DAVAD_TRY_CONNECTED(controller);
      feedTraffic(controller);
    } else if (state == u"error"_s) {
      controller.toggleConnection();
      QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    }
    // Let the layouts take in the last texts before the picture.
    QCoreApplication::processEvents();
    test::savePng(test::capture(&root, 2.0), u"home-"_s + test::dataTag());
    testhooks::ControllerSteps::disconnectNow(controller);
  }
};

DAVAD_UI_LOOKS_MAIN(HomeLooksTest)
#include "tst_homelooks.moc"
