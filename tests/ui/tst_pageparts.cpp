#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "uitestmain.h"

using namespace davad::ui;

class PagePartsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void labelIsPlainAndOpaque() {
    QWidget parent;
    const QString text = QStringLiteral("<b>Сервер</b> & порт");
    QLabel* label = makeLabel(text, 15, 600, QColor(0x12, 0x34, 0x56, 80), &parent);
    QCOMPARE(label->parent(), &parent);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), 15);
    QCOMPARE(label->font().weight(), QFont::DemiBold);
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #123456;"));
    QVERIFY(!label->wordWrap());
  }

  void iconButtonShape() {
    QWidget parent;
    QToolButton* button = iconButton(QStringLiteral("copy"), QStringLiteral("Скопировать журнал"), &parent);
    QCOMPARE(button->parent(), &parent);
    QCOMPARE(button->size(), QSize(36, 36));
    QCOMPARE(button->minimumSize(), button->maximumSize());
    QCOMPARE(button->iconSize(), QSize(20, 20));
    QCOMPARE(button->toolTip(), QStringLiteral("Скопировать журнал"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Скопировать журнал"));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!button->icon().isNull());
  }

  void dividerIsHairline() {
    QWidget parent;
    QFrame* line = divider(&parent);
    QCOMPARE(line->parent(), &parent);
    QCOMPARE(line->maximumHeight(), 1);
    QCOMPARE(line->minimumHeight(), 1);
    QCOMPARE(line->styleSheet(), QStringLiteral("background: %1;").arg(davad::theme::tint(20)));
  }
};

DAVAD_UI_TEST_MAIN(PagePartsTest)
#include "tst_pageparts.moc"
