#include "ui/pages/settingsbuilders_p.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/card.h"
#include "ui/widgets/seethrough.h"
#include "ui/widgets/wheelguard.h"

namespace davad::ui {

namespace {

QLabel* hintLabel(const QString& hint, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(hint);
  label->setObjectName(QStringLiteral("hint"));
  label->setWordWrap(true);
  return label;
}

void addDividerIfNeeded(QVBoxLayout* card) {
  if (card->count() > 0)
    card->addWidget(divider(card->parentWidget()));
}

}  // namespace

void CommitEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (commit)
    commit();
}

QVBoxLayout* addSection(QVBoxLayout* target, const QString& title) {
  QWidget* parent = target->parentWidget();
  target->addSpacing(8);
  auto* label = new QLabel(title.toUpper(), parent);
  label->setObjectName(QStringLiteral("section"));
  target->addWidget(label);
  auto* card = new Card(parent);
  target->addWidget(card);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(14, 4, 14, 4);
  layout->setSpacing(0);
  return layout;
}

void addRow(QVBoxLayout* card, const QString& title, const QString& hint, QWidget* control) {
  addDividerIfNeeded(card);
  QWidget* parent = card->parentWidget();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 10);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* name = makeLabel(title, 13, 500, theme::text, parent);
  name->setWordWrap(true);
  texts->addWidget(name);
  if (!hint.isEmpty())
    texts->addWidget(hintLabel(hint, parent));
  row->addLayout(texts, 1);
  if (control) {
    if (control->accessibleName().isEmpty())
      control->setAccessibleName(title);
    if (!hint.isEmpty() && control->accessibleDescription().isEmpty())
      control->setAccessibleDescription(hint);
    row->addWidget(control, 0, Qt::AlignVCenter);
  }
  card->addLayout(row);
}

void addStackedRow(QVBoxLayout* card, const QString& title, const QString& hint, QWidget* control) {
  addDividerIfNeeded(card);
  QWidget* parent = card->parentWidget();
  auto* block = new QVBoxLayout;
  block->setContentsMargins(0, 10, 0, 10);
  block->setSpacing(5);
  block->addWidget(makeLabel(title, 13, 500, theme::text, parent));
  if (!hint.isEmpty())
    block->addWidget(hintLabel(hint, parent));
  if (control->accessibleName().isEmpty())
    control->setAccessibleName(title);
  if (!hint.isEmpty() && control->accessibleDescription().isEmpty())
    control->setAccessibleDescription(hint);
  block->addWidget(control);
  card->addLayout(block);
}

void PopupCombo::showPopup() {
  if (!m_popupReady) {
    m_popupReady = true;
    QAbstractItemView* list = view();
    list->setCursor(Qt::PointingHandCursor);
    // A popup of its own must be see-through, or the rounded list of the style
    // sheet shows a square backing at its corners.
    if (QWidget* container = list->parentWidget(); container && container->isWindow())
      makeSeeThrough(container);
  }
  QComboBox::showPopup();
}

QComboBox* makeCombo(const QList<ComboItem>& items, QWidget* parent) {
  auto* combo = new PopupCombo(parent);
  for (const ComboItem& item : items)
    combo->addItem(QIcon(), item.text, item.value);
  combo->setMinimumWidth(170);
  combo->setCursor(Qt::PointingHandCursor);
  guardWheel(combo);
  return combo;
}

CommitEdit* makeRuleEdit(QWidget* parent) {
  auto* edit = new CommitEdit(parent);
  edit->setFixedHeight(64);
  edit->setFont(theme::mono(12));
  edit->setPlaceholderText(QStringLiteral("example.com\n192.168.0.0/16"));
  edit->setTabChangesFocus(true);
  return edit;
}

QStringList ruleLines(const QString& text) {
  QStringList lines;
  for (const QString& part : text.split(u'\n')) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty())
      lines.append(trimmed);
  }
  return lines;
}

}  // namespace davad::ui
