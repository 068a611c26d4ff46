#include <QRegularExpression>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/theme/stylesheet.h"
#include "uitestmain.h"

using namespace davad::theme;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every selector of the sheet, in order; the glass block follows in the glass look.
const QStringList kTemplateSelectors{
    u"*"_s,
    u"QWidget"_s,
    u"QMainWindow, #root"_s,
    u"QDialog"_s,
    u"QToolTip"_s,
    u"#card"_s,
    u"#card[clickable=\"true\"]:hover"_s,
    u"QLabel#title"_s,
    u"QLabel#section"_s,
    u"QLabel#muted"_s,
    u"QLabel#hint"_s,
    u"QPushButton"_s,
    u"QPushButton:hover"_s,
    u"QPushButton:pressed"_s,
    u"QPushButton:focus"_s,
    u"QPushButton:disabled"_s,
    u"QPushButton#primary"_s,
    u"QPushButton#primary:hover"_s,
    u"QPushButton#primary:disabled"_s,
    u"QPushButton#danger"_s,
    u"QPushButton#ghost"_s,
    u"QPushButton#ghost:hover"_s,
    u"QPushButton#pill"_s,
    u"QPushButton#pill:hover"_s,
    u"QLineEdit#search"_s,
    u"#banner"_s,
    u"#appRow"_s,
    u"#appRow:hover"_s,
    u"QListWidget"_s,
    u"QListWidget::item"_s,
    u"QListWidget::item:hover"_s,
    u"QListWidget::item:selected"_s,
    u"QCheckBox::indicator, QListWidget::indicator"_s,
    u"QCheckBox::indicator:checked, QListWidget::indicator:checked"_s,
    u"QToolButton"_s,
    u"QToolButton:hover"_s,
    u"QToolButton:pressed"_s,
    u"QToolButton:focus"_s,
    u"QLineEdit, QPlainTextEdit, QSpinBox, QComboBox"_s,
    u"QLineEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QComboBox:focus"_s,
    u"QSpinBox::up-button, QSpinBox::down-button"_s,
    u"QComboBox"_s,
    u"QComboBox::drop-down"_s,
    u"QComboBox::down-arrow"_s,
    u"QComboBox QAbstractItemView"_s,
    u"QComboBox QAbstractItemView::item"_s,
    u"QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected"_s,
    u"QMenu"_s,
    u"QMenu::item"_s,
    u"QMenu::item:selected"_s,
    u"QMenu::item:disabled"_s,
    u"QMenu::separator"_s,
    u"QScrollArea, QListView"_s,
    u"QScrollBar:vertical"_s,
    u"QScrollBar::handle:vertical"_s,
    u"QScrollBar::handle:vertical:hover"_s,
    u"QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page"_s,
    u"QScrollBar:horizontal"_s,
    u"QPlainTextEdit#logs"_s};
const QStringList kGlassSelectors{u"#card"_s,
                                  u"#card[clickable=\"true\"]:hover"_s,
                                  u"QPushButton"_s,
                                  u"QPushButton:hover"_s,
                                  u"QPushButton:pressed"_s,
                                  u"QPushButton#primary"_s,
                                  u"QPushButton#primary:hover"_s,
                                  u"QPushButton#ghost"_s,
                                  u"QPushButton#danger"_s,
                                  u"QLineEdit, QPlainTextEdit, QSpinBox, QComboBox"_s,
                                  u"QLineEdit#search"_s,
                                  u"QToolButton:hover"_s,
                                  u"#appRow"_s,
                                  u"QPlainTextEdit#logs"_s};

// The rules of a sheet as (selector, declarations) with white space folded.
QList<std::pair<QString, QString>> rules(QString sheet) {
  sheet.remove(
      QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
  QList<std::pair<QString, QString>> result;
  static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
  for (const auto& m : rule.globalMatch(sheet))
    result.append({m.captured(1).simplified(), m.captured(2).simplified()});
  return result;
}

QString declarations(const QString& sheet, const QString& selector, int occurrence = 0) {
  for (const auto& [sel, decl] : rules(sheet))
    if (sel == selector && occurrence-- == 0)
      return decl;
  return {};
}

}  // namespace

class StyleSheetTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { apply(Style::Green, false); }

  void combinations_data() {
    QTest::addColumn<Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addRow("green plain") << Style::Green << false;
    QTest::addRow("green glass") << Style::Green << true;
    QTest::addRow("black plain") << Style::Black << false;
    QTest::addRow("black glass") << Style::Black << true;
  }

  void combinations() {
    QFETCH(Style, style);
    QFETCH(bool, glass);
    apply(style, glass);
    const QString sheet = styleSheet();
    QVERIFY2(!sheet.contains(QRegularExpression(QStringLiteral("%[A-Z0-9]+%"))), qPrintable(sheet));

    QStringList selectors;
    for (const auto& [selector, decl] : rules(sheet)) {
      selectors.append(selector);
      QVERIFY2(!decl.isEmpty(), qPrintable(selector));
    }
    QStringList expected = kTemplateSelectors;
    if (glass)
      expected += kGlassSelectors;
    QCOMPARE(selectors, expected);
    QCOMPARE(sheet.contains(QStringLiteral("/* ---- Liquid Glass ---- */")), glass);
    QCOMPARE(sheet.contains(QStringLiteral("qlineargradient")), glass);
    QCOMPARE(sheet, styleSheet());
  }

  void coloursOfTheLooks_data() {
    QTest::addColumn<Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QString>("expected");
    QTest::addRow("green plain card")
        << Style::Green << false << u"#card"_s << 0
        << u"background: rgba(12,23,17,255); border: 1px solid rgba(183,237,204,24); border-radius: 16px;"_s;
    QTest::addRow("green glass input")
        << Style::Green << true << u"QCheckBox::indicator, QListWidget::indicator"_s << 0
        << u"width: 18px; height: 18px; border-radius: 5px; border: 1px solid "_s
           u"rgba(183,237,204,62); background: rgba(7,14,11,120);"_s;
    QTest::addRow("green plain hint")
        << Style::Green << false << u"QLabel#hint"_s << 0 << u"color: #80978a; font-size: 12px;"_s;
    QTest::addRow("green glass primary")
        << Style::Green << true << u"QPushButton#primary"_s << 1
        << u"background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8ef5c1, stop:1 #43ee98); color: #07120c; "_s
           u"border: 1px solid rgba(255,255,255,150); border-bottom-color: rgba(0,0,0,70);"_s;
    QTest::addRow("black glass primary")
        << Style::Black << true << u"QPushButton#primary"_s << 1
        << u"background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #ffffff); color: #0a0a0a; "_s
           u"border: 1px solid rgba(255,255,255,150); border-bottom-color: rgba(0,0,0,70);"_s;
    QTest::addRow("black glass hint")
        << Style::Black << true << u"QLabel#hint"_s << 0 << u"color: #9d9d9d; font-size: 12px;"_s;
    QTest::addRow("black plain pill")
        << Style::Black << false << u"QPushButton#pill"_s << 0
        << u"background: rgba(255,255,255,30); border: 1px solid rgba(255,255,255,150); color: #ffffff; "_s
           u"border-radius: 12px; padding: 6px 12px; font-size: 12px; font-weight: 600;"_s;
    QTest::addRow("green plain pill hover")
        << Style::Green << false << u"QPushButton#pill:hover"_s << 0 << u"background: rgba(67,238,152,60);"_s;
    QTest::addRow("black glass popup")
        << Style::Black << true << u"QMenu"_s << 0
        << u"background: #1b1b1b; border: 1px solid rgba(255,255,255,62); border-radius: 10px; padding: 6px;"_s;
    QTest::addRow("black glass raised")
        << Style::Black << true << u"QListWidget::item:hover"_s << 0 << u"background: rgba(27,27,27,150);"_s;
    QTest::addRow("green plain window")
        << Style::Green << false << u"QMainWindow, #root"_s << 0 << u"background: rgba(7,14,11,255);"_s;
    QTest::addRow("green plain dialog")
        << Style::Green << false << u"QDialog"_s << 0 << u"background: #070e0b;"_s;
    QTest::addRow("green plain logs")
        << Style::Green << false << u"QPlainTextEdit#logs"_s << 0
        << u"background: rgba(12,23,17,255); border-radius: 14px; padding: 10px; "_s
           u"color: #b9cdbf;"_s;
    QTest::addRow("black plain danger")
        << Style::Black << false << u"QPushButton#danger"_s << 0 << u"color: #ff6b6b;"_s;
    QTest::addRow("green plain combo arrow")
        << Style::Green << false << u"QComboBox::down-arrow"_s << 0
        << u"image: url(:/chevron-down.svg); width: 14px; height: 14px; margin-right: 8px;"_s;
  }

  void coloursOfTheLooks() {
    QFETCH(Style, style);
    QFETCH(bool, glass);
    QFETCH(QString, selector);
    QFETCH(int, occurrence);
    QFETCH(QString, expected);
    apply(style, glass);
    QCOMPARE(declarations(styleSheet(), selector, occurrence), expected);
  }

  void followsApply() {
    const QString plain = styleSheet();
    apply(Style::Black, false);
    const QString black = styleSheet();
    apply(Style::Black, true);
    QVERIFY(plain != black);
    QVERIFY(black != styleSheet());
  }
};

DAVAD_UI_TEST_MAIN(StyleSheetTest)
#include "tst_stylesheet.moc"
