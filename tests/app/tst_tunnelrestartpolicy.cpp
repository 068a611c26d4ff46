#include "app/tunnelrestartpolicy.h"
#include "testmain.h"

using namespace davad;

class TunnelRestartPolicyTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void verdicts_data() {
    QTest::addColumn<int>("restarts");
    QTest::addColumn<qint64>("sinceWindowMs");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("nextRestarts");
    QTest::addColumn<bool>("newWindow");
    const qint64 window = kTunnelRestartWindowMs;
    QTest::addRow("first failure") << 0 << qint64{0} << static_cast<int>(TunnelVerdict::Restart) << 1 << true;
    QTest::addRow("second, within") << 1 << window << static_cast<int>(TunnelVerdict::Restart) << 2 << true;
    QTest::addRow("third, within: the server is blamed")
        << 2 << window << static_cast<int>(TunnelVerdict::GiveUp) << 3 << false;
    QTest::addRow("fourth, within: quiet")
        << 3 << qint64{1000} << static_cast<int>(TunnelVerdict::Nothing) << 3 << false;
    QTest::addRow("second, after the window")
        << 1 << window + 1 << static_cast<int>(TunnelVerdict::Restart) << 1 << true;
    QTest::addRow("after giving up, window passed")
        << 3 << window + 1 << static_cast<int>(TunnelVerdict::Restart) << 1 << true;
  }
  void verdicts() {
    QFETCH(int, restarts);
    QFETCH(qint64, sinceWindowMs);
    QFETCH(int, action);
    QFETCH(int, nextRestarts);
    QFETCH(bool, newWindow);
    const qint64 windowStart = 1'700'000'000'000;
    const qint64 now = windowStart + sinceWindowMs;
    const TunnelVerdict verdict = nextTunnelVerdict(restarts, windowStart, now);
    QCOMPARE(static_cast<int>(verdict.action), action);
    QCOMPARE(verdict.restarts, nextRestarts);
    QCOMPARE(verdict.windowStart, newWindow ? now : windowStart);
  }
};

DAVAD_TEST_MAIN(TunnelRestartPolicyTest)
#include "tst_tunnelrestartpolicy.moc"
