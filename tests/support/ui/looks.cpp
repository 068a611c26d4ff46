#include "looks.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include "ui/theme/aurora.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"

namespace davad::test {

void Backdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (theme::liquid())
    p.drawPixmap(rect(), theme::aurora(size()));
  else
    p.fillRect(rect(), theme::bg);
}

void addLookRows(LookSet set) {
  QTest::addColumn<theme::Style>("style");
  QTest::addColumn<bool>("glass");
  if (set == LookSet::All)
    QTest::addRow("green-plain") << theme::Style::Green << false;
  QTest::addRow("green-glass") << theme::Style::Green << true;
  QTest::addRow("black-plain") << theme::Style::Black << false;
  if (set == LookSet::All)
    QTest::addRow("black-glass") << theme::Style::Black << true;
}

void applyLook(theme::Style style, bool glass) {
  theme::apply(style, glass);
  qApp->setFont(theme::font(13));
}

void applyStyledLook(theme::Style style, bool glass) {
  applyLook(style, glass);
  qApp->setStyleSheet(theme::styleSheet());
}

void resetLook() {
  qApp->setStyleSheet(QString());
  theme::apply(theme::Style::Green, false);
}

}  // namespace davad::test
