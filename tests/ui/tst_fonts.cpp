#include <QFontInfo>
#include <QFontMetricsF>
#include <QtTest>

#include "ui/theme/fonts.h"
#include "uitestmain.h"

using namespace davad::theme;

namespace {

const QString kSample = QStringLiteral("Подключено · Connected 0123456789");

}  // namespace

class FontsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs first: the embedded faces are registered only by the next test.
  void fallsBackAlongTheChainBeforeLoading() {
    const QFont f = font(13);
    QCOMPARE(f.families(), (QStringList{QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI"),
                                        QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")}));
    QCOMPARE(f.pixelSize(), 13);
    QCOMPARE(f.weight(), QFont::Normal);
  }

  void loadsOnestFaces() {
    loadFonts();
    const QFont f = font(14, 600);
    QCOMPARE(f.families().first(), QStringLiteral("Onest"));
    QCOMPARE(f.families().mid(1), (QStringList{QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                               QStringLiteral("sans-serif")}));
    QCOMPARE(f.pixelSize(), 14);
    QCOMPARE(f.hintingPreference(), QFont::PreferNoHinting);
  }

  void weightsResolveToRealFaces_data() {
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("face");
    QTest::addRow("regular") << 400 << QStringLiteral("Regular");
    QTest::addRow("medium") << 500 << QStringLiteral("Medium");
    QTest::addRow("semibold") << 600 << QStringLiteral("SemiBold");
    QTest::addRow("bold") << 700 << QStringLiteral("Bold");
  }

  void weightsResolveToRealFaces() {
    QFETCH(int, weight);
    QFETCH(QString, face);
    const QFontInfo info(font(14, weight));
    QCOMPARE(info.family(), QStringLiteral("Onest"));
    QCOMPARE(info.styleName(), face);
  }

  // A synthetic emboldening of Regular would keep the advances or widen them
  // evenly; the real faces have widths of their own, strictly growing with weight.
  void heavierFacesHaveTheirOwnWidths() {
    qreal previous = 0;
    for (int weight : {400, 500, 600, 700}) {
      const qreal width = QFontMetricsF(font(14, weight)).horizontalAdvance(kSample);
      QVERIFY2(width > previous, qPrintable(QString::number(weight)));
      previous = width;
    }
  }

  void monoChain() {
    const QFont f = mono(11);
    QCOMPARE(f.families(), (QStringList{QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"),
                                        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")}));
    QCOMPARE(f.pixelSize(), 11);
  }
};

DAVAD_UI_TEST_MAIN(FontsTest)
#include "tst_fonts.moc"
