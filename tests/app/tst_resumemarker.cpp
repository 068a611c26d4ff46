#include "app/resumemarker.h"
#include "testmain.h"

using namespace davad;

namespace {
constexpr qint64 kNow = 1765000000000;
}  // namespace

class ResumeMarkerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void fresh_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("fresh");
    QTest::addRow("just written") << resume::markerContent(kNow) << true;
    QTest::addRow("one ms inside the window") << QByteArray::number(kNow - 899999) << true;
    QTest::addRow("exactly fifteen minutes") << QByteArray::number(kNow - 900000) << false;
    QTest::addRow("older") << QByteArray::number(kNow - 3600000) << false;
    QTest::addRow("in the future") << QByteArray::number(kNow + 1) << false;
    QTest::addRow("white space around") << " \t" + QByteArray::number(kNow - 5) + "\r\n" << true;
    QTest::addRow("not a number") << QByteArray("soon") << false;
    QTest::addRow("trailing junk") << QByteArray::number(kNow) + "x" << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("beyond 64 bits") << QByteArray("99999999999999999999") << false;
  }
  void fresh() {
    QFETCH(QByteArray, content);
    QFETCH(bool, fresh);
    QCOMPARE(resume::isFresh(content, kNow), fresh);
  }

  void contentIsBareDigits() { QCOMPARE(resume::markerContent(kNow), QByteArray("1765000000000")); }
};

DAVAD_TEST_MAIN(ResumeMarkerTest)
#include "tst_resumemarker.moc"
