#include "app/reconnectpolicy.h"
#include "testmain.h"

using namespace davad;

class ReconnectPolicyTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void delays_data() {
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("seconds");
    QTest::addRow("first") << 0 << 1;
    QTest::addRow("second") << 1 << 2;
    QTest::addRow("third") << 2 << 5;
    QTest::addRow("fourth") << 3 << 15;
    QTest::addRow("fifth") << 4 << 30;
    QTest::addRow("sixth stays at 30") << 5 << 30;
    QTest::addRow("last allowed") << 11 << 30;
    QTest::addRow("far beyond the table") << 1000 << 30;
  }
  void delays() {
    QFETCH(int, attempt);
    QFETCH(int, seconds);
    QCOMPARE(reconnectDelaySec(attempt), seconds);
  }

  void attemptLimit_data() {
    QTest::addColumn<int>("attempt");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("first") << 0 << true;
    QTest::addRow("twelfth") << 11 << true;
    QTest::addRow("thirteenth") << 12 << false;
    QTest::addRow("beyond") << 40 << false;
  }
  void attemptLimit() {
    QFETCH(int, attempt);
    QFETCH(bool, allowed);
    QCOMPARE(mayReconnect(attempt), allowed);
  }
};

DAVAD_TEST_MAIN(ReconnectPolicyTest)
#include "tst_reconnectpolicy.moc"
