#pragma once

#include <QComboBox>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QVBoxLayout;

// The settings page's rows and cards.
namespace davad::ui {

// A rule list editor that hands its text over whenever it loses the focus.
class CommitEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

  std::function<void()> commit;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

// A combo whose popup is made ready when it first opens: Qt builds the popup
// window on first use, and building it for every combo of the page at once
// slows down the window's start.
class PopupCombo : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override;

 private:
  bool m_popupReady = false;
};

struct ComboItem {
  QString text;
  QVariant value;
};

// A section title and a card below it in `target`; returns the card's layout.
QVBoxLayout* addSection(QVBoxLayout* target, const QString& title);
// A row with the title (and hint) at the left and the control at the right.
void addRow(QVBoxLayout* card, const QString& title, const QString& hint, QWidget* control);
// A row with the title, the hint and the control at full width below them.
void addStackedRow(QVBoxLayout* card, const QString& title, const QString& hint, QWidget* control);
// A combo box whose items hold their stored values as item data.
QComboBox* makeCombo(const QList<ComboItem>& items, QWidget* parent);
CommitEdit* makeRuleEdit(QWidget* parent);
// The entries of a rule list: one per line, trimmed, blank lines dropped.
QStringList ruleLines(const QString& text);

}  // namespace davad::ui
