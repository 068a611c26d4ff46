#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;

namespace davad::test {

// Answers the dialogs a test makes the code open, as a user would: each dialog
// shown while the answerer lives is handed to the answer function once it is
// on screen, so modal exec() loops return without a person.
class DialogAnswerer : public QObject {
  Q_OBJECT

 public:
  using Answer = std::function<void(QDialog*)>;

  // Closes every dialog with `result`: QDialog::Accepted or Rejected, or for
  // a message box the QMessageBox::StandardButton to click.
  explicit DialogAnswerer(int result);
  explicit DialogAnswerer(Answer answer);
  ~DialogAnswerer() override;

  int answered() const { return m_answered; }
  // Window title and, for message boxes, the text of the last dialog answered.
  QString lastTitle() const { return m_lastTitle; }
  QString lastText() const { return m_lastText; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answer(QDialog* dialog);

  Answer m_answer;
  int m_answered = 0;
  QString m_lastTitle;
  QString m_lastText;
};

}  // namespace davad::test
