#include "model/util_ids.h"
#include "testmain.h"

#include <QRegularExpression>

using namespace davad;
using namespace Qt::StringLiterals;

class Ids : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void hashId_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::addRow("empty") << QString() << u"0000150500002b3d"_s;
    QTest::addRow("abc") << u"abc"_s << u"098f893d0b50f8bc"_s;
    // Wide units and a surrogate pair: the steps must stay within 30 bits without overflow.
    QTest::addRow("long and wide") << (u"manual|vless://"_s + QString(300, QChar(0xFFFF)) + u"😀"_s)
                                   << u"3d117f9f25c5f66a"_s;
  }
  void hashId() {
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(davad::hashId(text), id);
  }

  // Cut anywhere, the pieces give the id of the whole text.
  void hashIdOfPieces() {
    const QString text = u"sub|vless://"_s + QString(5, QChar(0xFFFF)) + u"😀@h:443"_s;
    const QString whole = davad::hashId(text);
    const QStringView view(text);
    for (qsizetype first = 0; first <= text.size(); ++first) {
      for (qsizetype second = first; second <= text.size(); ++second) {
        QCOMPARE(davad::hashId({view.left(first), view.mid(first, second - first), view.mid(second)}), whole);
      }
    }
  }

  void randomId() {
    QCOMPARE(davad::randomId(0), QString());
    QCOMPARE(davad::randomId(-3), QString());
    const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
    const QString a = davad::randomId(16);
    QVERIFY2(hex.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != davad::randomId(16));
  }
};

DAVAD_TEST_MAIN(Ids)
#include "tst_ids.moc"
