#include "model/util_lists.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

using OptText = std::optional<QString>;
using OptList = std::optional<QStringList>;
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptList)

class Lists : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void portRanges_data() {
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptText>("normal");
    QTest::addRow("blanks around pieces") << OptText(u" 443 , 8443-8450 "_s) << OptText(u"443,8443-8450"_s);
    QTest::addRow("colon range") << OptText(u"1000:2000"_s) << OptText(u"1000-2000"_s);
    QTest::addRow("leading zero") << OptText(u"080"_s) << OptText(u"80"_s);
    QTest::addRow("one-port range") << OptText(u"5-5"_s) << OptText(u"5"_s);
    QTest::addRow("bad piece dropped, duplicates kept") << OptText(u"abc,443,443"_s) << OptText(u"443,443"_s);
    QTest::addRow("full range") << OptText(u"00001-65535"_s) << OptText(u"1-65535"_s);
    for (const QString& bad : {u"2000-1000"_s, u"0"_s, u"65536"_s, u"123456"_s, u"1-2-3"_s, u"80 - 90"_s,
                               u"1-"_s, u":5"_s, u","_s, QString()})
      QTest::addRow("no value: '%s'", qPrintable(bad)) << OptText(bad) << OptText();
    QTest::addRow("absent") << OptText() << OptText();
  }
  void portRanges() {
    QFETCH(OptText, text);
    QFETCH(OptText, normal);
    QCOMPARE(normalizePortRanges(text), normal);
  }

  void splitList_data() {
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptList>("items");
    QTest::addRow("blanks and empty items") << OptText(u"h2, h3,,"_s) << OptList({u"h2"_s, u"h3"_s});
    QTest::addRow("duplicates stay") << OptText(u"a,a"_s) << OptList({u"a"_s, u"a"_s});
    QTest::addRow("only separators") << OptText(u" , "_s) << OptList();
    QTest::addRow("empty") << OptText(QString()) << OptList();
    QTest::addRow("absent") << OptText() << OptList();
  }
  void splitList() {
    QFETCH(OptText, text);
    QFETCH(OptList, items);
    QCOMPARE(davad::splitList(text), items);
  }
};

DAVAD_TEST_MAIN(Lists)
#include "tst_lists.moc"
