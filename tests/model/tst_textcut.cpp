#include "model/textcut.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class TextCut : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cutText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("cut");
    QTest::addRow("short enough") << u"abc"_s << 3 << u"abc"_s;
    QTest::addRow("cut") << u"abcdef"_s << 4 << u"abcd"_s;
    QTest::addRow("pair kept whole before the cut") << u"ab😀cd"_s << 4 << u"ab😀"_s;
    QTest::addRow("pair across the cut goes") << u"abc😀d"_s << 4 << u"abc"_s;
    QTest::addRow("pair ending the text") << u"abc😀"_s << 5 << u"abc😀"_s;
    QTest::addRow("zero") << u"abc"_s << 0 << QString();
  }
  void cutText() {
    QFETCH(QString, text);
    QFETCH(int, maxChars);
    QFETCH(QString, cut);
    QCOMPARE(davad::cutText(text, maxChars), cut);
  }
};

DAVAD_TEST_MAIN(TextCut)
#include "tst_textcut.moc"
