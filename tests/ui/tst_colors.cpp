#include <QtTest>

#include "ui/theme/colors.h"
#include "uitestmain.h"

using namespace davad::theme;

class ColorsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { apply(Style::Green, false); }

  void startsGreenAndPlain() {
    QCOMPARE(style(), Style::Green);
    QVERIFY(!liquid());
    QCOMPARE(bgRgb(), 0x070E0B);
    QCOMPARE(surface, QColor(0x0C, 0x17, 0x11));
    QCOMPARE(line, QColor(0xB7, 0xED, 0xCC, 24));
    QCOMPARE(tint(70), QStringLiteral("rgba(183,237,204,70)"));
  }

  void applySwitchesEveryColour_data() {
    QTest::addColumn<Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QList<QColor>>("expected");  // bg surface raised text muted faint green greenDeep
                                                  // greenInk accentHover blue logText line lineStrong
    const auto rgb = [](QRgb v, int a = 255) {
      QColor c = QColor::fromRgb(v);
      c.setAlpha(a);
      return c;
    };
    const QList<QColor> greenTail{rgb(0xEEF5F0), rgb(0x8FA598), rgb(0x80978A), rgb(0x43EE98), rgb(0x00884F),
                                  rgb(0x07120C), rgb(0x6FFFB1), rgb(0x5CC8FF), rgb(0xB9CDBF)};
    const QList<QColor> blackTail{rgb(0xF4F4F4), rgb(0x9D9D9D), rgb(0x8C8C8C), rgb(0xFFFFFF), rgb(0x8C8C8C),
                                  rgb(0x0A0A0A), rgb(0xDCDCDC), rgb(0x8FB8FF), rgb(0xC8C8C8)};
    QTest::addRow("green plain") << Style::Green << false
                                 << (QList<QColor>{rgb(0x070E0B), rgb(0x0C1711), rgb(0x122119)} + greenTail +
                                     QList<QColor>{rgb(0xB7EDCC, 24), rgb(0xB7EDCC, 48)});
    QTest::addRow("green glass") << Style::Green << true
                                 << (QList<QColor>{rgb(0x070E0B), rgb(0x0C1711, 120), rgb(0x122119, 160)} +
                                     greenTail + QList<QColor>{rgb(0xB7EDCC, 34), rgb(0xB7EDCC, 62)});
    QTest::addRow("black plain") << Style::Black << false
                                 << (QList<QColor>{rgb(0x040404), rgb(0x101010), rgb(0x1B1B1B)} + blackTail +
                                     QList<QColor>{rgb(0xFFFFFF, 24), rgb(0xFFFFFF, 48)});
    QTest::addRow("black glass") << Style::Black << true
                                 << (QList<QColor>{rgb(0x040404), rgb(0x101010, 110), rgb(0x1B1B1B, 150)} +
                                     blackTail + QList<QColor>{rgb(0xFFFFFF, 34), rgb(0xFFFFFF, 62)});
  }

  void applySwitchesEveryColour() {
    QFETCH(Style, style);
    QFETCH(bool, glass);
    QFETCH(QList<QColor>, expected);
    // Start from the opposite combination so that nothing is left over from it.
    apply(style == Style::Green ? Style::Black : Style::Green, !glass);
    apply(style, glass);
    const QList<QColor> actual{bg,        surface,  raised,      text, muted,   faint, green,
                               greenDeep, greenInk, accentHover, blue, logText, line,  lineStrong};
    QCOMPARE(actual, expected);
    QCOMPARE(davad::theme::style(), style);
    QCOMPARE(liquid(), glass);
    QCOMPARE(windowBg(), bg);
    QCOMPARE(bgRgb(), static_cast<int>(expected.first().rgb() & 0xFFFFFF));
    QCOMPARE(glassLight(), style == Style::Black ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD6, 0xFF, 0xE8));
    QCOMPARE(tint(70), style == Style::Black ? QStringLiteral("rgba(255,255,255,70)")
                                             : QStringLiteral("rgba(183,237,204,70)"));
  }

  void statusColoursNeverChange() {
    for (Style s : {Style::Black, Style::Green, Style::Black})
      for (bool glass : {true, false}) {
        apply(s, glass);
        QCOMPARE(good, QColor(0x43, 0xEE, 0x98));
        QCOMPARE(warn, QColor(0xFF, 0xC8, 0x57));
        QCOMPARE(danger, QColor(0xFF, 0x6B, 0x6B));
      }
  }
};

DAVAD_UI_TEST_MAIN(ColorsTest)
#include "tst_colors.moc"
