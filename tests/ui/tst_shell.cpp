#include <QDateTime>
#include <QtTest>

#include "app/appcontroller.h"
#include "controllerworld.h"
#include "ui/shell/shell.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"
#include "update/updater.h"

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

class ShellTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void lastUpdateCheckSurvivesARestart() {
    ControllerWorld world;
    const QDateTime when(QDate(2026, 11, 3), QTime(8, 15, 0), Qt::UTC);
    uiState()->setValue(u"update/lastCheck"_s, when.toString(Qt::ISODate));
    uiState()->setValue(u"update/lastStatus"_s, u"Установлена последняя версия"_s);
    {
      Shell shell;
      Updater* updater = shell.controller().updater();
      QCOMPARE(updater->lastCheck(), when);
      QCOMPARE(updater->lastCheckText(), u"Установлена последняя версия"_s);
    }

    // A text that is no date restores nothing; a check that ends is written back.
    uiState()->setValue(u"update/lastCheck"_s, u"yesterday"_s);
    Shell shell;
    Updater* updater = shell.controller().updater();
    QVERIFY(!updater->lastCheck().isValid());
    const QDateTime later = when.addDays(1);
    updater->restoreLastCheck(later, u"Доступна версия 0.6.0"_s);
    Q_EMIT updater->finished(false);
    QCOMPARE(uiState()->value(u"update/lastCheck"_s).toString(), later.toString(Qt::ISODate));
    QCOMPARE(uiState()->value(u"update/lastStatus"_s).toString(), u"Доступна версия 0.6.0"_s);
  }
};

DAVAD_UI_TEST_MAIN(ShellTest)
#include "tst_shell.moc"
