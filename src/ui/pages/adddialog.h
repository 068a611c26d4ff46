#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace davad::ui {

// The modal box in which the user pastes share links, a subscription URL or
// a configuration before it is imported.
class AddDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddDialog(QWidget* parent = nullptr);

  // The box's text, trimmed.
  QString text() const;
  void setText(const QString& text);
  // Adds a text on a new line below what the box holds.
  void addText(const QString& text);
  // Shows the warning line only for a non-empty text.
  void setWarning(const QString& text);

 private:
  QPlainTextEdit* m_edit = nullptr;
  QLabel* m_warning = nullptr;
};

}  // namespace davad::ui
