#include <QSignalSpy>

#include "app/testhooks_p.h"
#include "controllerworld.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {
const QString kRealityNotice =
    u"Сервер не принял Reality-подключение ядра sing-box. Выберите ядро «Авто» или «Xray» в настройках."_s;
}  // namespace

class ControllerLogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void linesCarryTimeAndPaddedSource() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    controller.clearLogs();
    QSignalSpy added(&controller, &AppController::logAdded);
    testhooks::ControllerSteps::addLog(controller, u"app"_s, u"Подключено"_s);
    testhooks::ControllerSteps::addLog(controller, u"service-1"_s, u"x"_s);
    QCOMPARE(added.count(), 2);
    QCOMPARE(controller.logLines(),
             QStringList({added.at(0).at(0).toString(), added.at(1).at(0).toString()}));
    const QRegularExpression line(u"^\\d\\d:\\d\\d:\\d\\d  app       Подключено$"_s);
    QVERIFY2(line.match(controller.logLines().at(0)).hasMatch(), qPrintable(controller.logLines().at(0)));
    QVERIFY(controller.logLines().at(1).endsWith(u"  service-1  x"_s));
  }

  void capDropsTheOldestAtOnce() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    controller.clearLogs();
    for (int i = 1; i <= 2000; ++i)
      testhooks::ControllerSteps::addLog(controller, u"app"_s, QString::number(i));
    QCOMPARE(controller.logLines().size(), 2000);
    testhooks::ControllerSteps::addLog(controller, u"app"_s, u"2001"_s);
    QCOMPARE(controller.logLines().size(), 2000);
    QVERIFY(controller.logLines().first().endsWith(u"  2"_s));
    QVERIFY(controller.logLines().last().endsWith(u"  2001"_s));

    controller.clearLogs();
    testhooks::ControllerSteps::addLog(controller, u"xray"_s, u"after"_s);
    QCOMPARE(controller.logLines().size(), 1);
  }

  void realityNoticeOncePerAttempt() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QSignalSpy notices(&controller, &AppController::notice);
    const QString text = u"ERROR [1234] outbound/vless[proxy]: reality verification failed"_s;
    testhooks::ControllerSteps::addLog(controller, u"xray"_s, text);
    QCOMPARE(notices.count(), 0);
    testhooks::ControllerSteps::addLog(controller, u"sing-box"_s, text);
    testhooks::ControllerSteps::addLog(controller, u"sing-box"_s, text);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0), QVariantList({kRealityNotice, true}));
    QCOMPARE(controller.logLines().size(), 3);
  }
};

DAVAD_TEST_MAIN(ControllerLogTest)
#include "tst_controllerlog.moc"
