#include "app/failurereconnect.h"
#include "testmain.h"

using namespace davad;

class FailureReconnectTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void verdicts_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("reconnectPending");
    QTest::addColumn<bool>("tunRetry");
    QTest::addColumn<bool>("userStopped");
    QTest::addColumn<bool>("tunError");
    QTest::addColumn<int>("tunFailures");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<bool>("tunRetryAfter");
    QTest::addColumn<int>("tunFailuresAfter");
    //                                 conn   pend   retry  user   tun    fails  recon  retry' fails'
    QTest::addRow("a drop reconnects") << true << false << false << false << false << 0 << true << false << 0;
    QTest::addRow("a drop the user caused does not")
        << true << false << false << true << false << 0 << false << false << 0;
    QTest::addRow("a drop keeps the TUN count")
        << true << false << false << false << true << 1 << true << false << 1;
    QTest::addRow("a failed reconnect goes on")
        << false << true << false << false << false << 0 << true << false << 0;
    QTest::addRow("a failed reconnect the user stopped")
        << false << true << false << true << false << 0 << false << false << 0;
    QTest::addRow("a fresh attempt fails for good")
        << false << false << false << false << false << 0 << false << false << 0;
    QTest::addRow("no TUN interface: first retry")
        << false << false << false << false << true << 0 << true << true << 1;
    QTest::addRow("no TUN interface: second retry")
        << false << true << true << false << true << 1 << true << true << 2;
    QTest::addRow("no TUN interface: the third failure is final")
        << false << true << true << false << true << 2 << false << false << 3;
    QTest::addRow("another failure during a TUN retry is final")
        << false << true << true << false << false << 1 << false << true << 1;
    QTest::addRow("a TUN failure the user stopped ends the retries")
        << false << true << true << true << true << 1 << false << false << 1;
    QTest::addRow("another failure the user stopped keeps the retry flag")
        << false << true << true << true << false << 1 << false << true << 1;
  }
  void verdicts() {
    QFETCH(bool, connected);
    QFETCH(bool, reconnectPending);
    QFETCH(bool, tunRetry);
    QFETCH(bool, userStopped);
    QFETCH(bool, tunError);
    QFETCH(int, tunFailures);
    const FailureVerdict verdict =
        afterFailure({connected, reconnectPending, tunRetry, userStopped, tunError, tunFailures});
    QTEST(verdict.reconnect, "reconnect");
    QTEST(verdict.tunRetry, "tunRetryAfter");
    QTEST(verdict.tunFailures, "tunFailuresAfter");
  }
};

DAVAD_TEST_MAIN(FailureReconnectTest)
#include "tst_failurereconnect.moc"
