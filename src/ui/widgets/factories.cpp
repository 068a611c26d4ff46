#include "ui/widgets/factories.h"

#include <QLabel>
#include <QToolButton>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"

namespace davad::ui {

namespace {

void styleLabel(QLabel* label, int size, int weight, const QColor& colour) {
  label->setTextFormat(Qt::PlainText);
  label->setFont(theme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

}  // namespace

QLabel* makeLabel(const QString& text, int size, int weight, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  styleLabel(label, size, weight, colour);
  label->setText(text);
  return label;
}

FitLabel* makeFitLabel(const QString& text, FitLabel::Fit fit, int size, int weight, const QColor& colour,
                       QWidget* parent) {
  auto* label = new FitLabel(fit, parent);
  styleLabel(label, size, weight, colour);
  label->setFullText(text);
  return label;
}

QToolButton* iconButton(const QString& icon, const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(QIcon(theme::icon(icon, 20, theme::text, 2.0)));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(text);
  button->setAccessibleName(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(36, 36);
  return button;
}

}  // namespace davad::ui
