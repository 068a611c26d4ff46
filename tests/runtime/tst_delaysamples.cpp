#include "runtime/delaysamples.h"
#include "testmain.h"

using namespace davad;

namespace {

// A reply in a table: a time in ms, or -1 for a failed request.
using Replies = QList<int>;

}  // namespace

class DelaySamplesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Feeds replies until the job finishes and checks the requests it asked for.
  void job_data() {
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QList<int>>("timeouts");  // of every request sent, the first included
    QTest::addColumn<int>("result");

    QTest::addRow("smaller of two samples") << Replies{180, 95} << QList<int>{3000, 4500} << 95;
    QTest::addRow("equal samples") << Replies{40, 40} << QList<int>{3000, 4500} << 40;
    QTest::addRow("0 ms counts as 1") << Replies{0, 7} << QList<int>{3000, 4500} << 1;
    QTest::addRow("retry succeeds, second request fails")
        << Replies{-1, 120, -1} << QList<int>{3000, 4500, 4500} << 120;
    QTest::addRow("retry and second sample") << Replies{-1, 120, 80} << QList<int>{3000, 4500, 4500} << 80;
    QTest::addRow("sample, then failure") << Replies{60, -1} << QList<int>{3000, 4500} << 60;
    QTest::addRow("two failures") << Replies{-1, -1} << QList<int>{3000, 4500} << -1;
  }

  void job() {
    QFETCH(Replies, replies);
    QFETCH(QList<int>, timeouts);
    QFETCH(int, result);

    DelaySamples samples;
    QList<int> sent{requestTimeoutMs(samples)};
    for (qsizetype i = 0; i < replies.size(); ++i) {
      const DelayStep step = takeReply(samples, replies[i] >= 0, replies[i]);
      if (step.kind == DelayStep::Finish) {
        QCOMPARE(i, replies.size() - 1);
        QCOMPARE(step.ms, result);
        QCOMPARE(sent, timeouts);
        return;
      }
      sent.append(requestTimeoutMs(samples));
    }
    QFAIL("the job did not finish");
  }

  void onlyTheFirstFailureIsRetried() {
    DelaySamples samples;
    QCOMPARE(takeReply(samples, false, 0).kind, DelayStep::Retry);
    QCOMPARE(takeReply(samples, true, 10).kind, DelayStep::Request);
    QCOMPARE(takeReply(samples, false, 0).kind, DelayStep::Finish);
  }
};

DAVAD_TEST_MAIN(DelaySamplesTest)
#include "tst_delaysamples.moc"
