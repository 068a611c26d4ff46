#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include "app/appcontroller.h"
#include "app/testhooks_p.h"
#include "capture.h"
#include "controllerworld.h"
#include "looks.h"
#include "ui/pages/logspage.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;
using namespace davad::test;

// Renders the log page, empty and with lines, in the green glass and the
// black plain look. Set DAVAD_UI_PNG_DIR to a folder to get them as PNG files.
namespace {}  // namespace

class LogsLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void sheet_data() {
    QTest::addColumn<theme::Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<bool>("filled");
    QTest::addRow("green-glass-empty") << theme::Style::Green << true << false;
    QTest::addRow("green-glass") << theme::Style::Green << true << true;
    QTest::addRow("black-plain-empty") << theme::Style::Black << false << false;
    QTest::addRow("black-plain") << theme::Style::Black << false << true;
  }

  void sheet() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    QFETCH(bool, filled);
    test::applyStyledLook(style, glass);

    test::ControllerWorld world;
    AppController& controller = world.controller();
    controller.clearLogs();
    if (filled) {
      testhooks::ControllerSteps::addLog(controller, u"app"_s,
                                         u"Подключение к «🇩🇪 Frankfurt» через sing-box"_s);
      testhooks::ControllerSteps::addLog(controller, u"sing-box"_s,
                                         u"INFO [0001] inbound/tun[tun-in]: started at tun0"_s);
      testhooks::ControllerSteps::addLog(
          controller, u"sing-box"_s,
          u"WARN [0002] outbound/vless[proxy]: a rather long line that has to wrap at the width of "
          "the view so that nothing is cut off at the right edge"_s);
      testhooks::ControllerSteps::addLog(controller, u"app"_s, u"Подключено"_s);
    }
    Backdrop root;
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 12, 0, 0);
    column->addWidget(new LogsPage(&controller));
    root.resize(420, 420);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QCOMPARE(root.devicePixelRatioF(), 2.0);
    const QString tag = test::dataTag();
    davad::test::savePng(davad::test::capture(&root, 2.0), u"logs-"_s + tag);
    test::resetLook();
  }
};

DAVAD_UI_LOOKS_MAIN(LogsLooksTest)
#include "tst_logslooks.moc"
