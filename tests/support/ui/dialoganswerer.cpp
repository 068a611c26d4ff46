#include "dialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <utility>

namespace davad::test {

namespace {

// A message box answers through its button, as a click would; other dialogs through done().
void finish(QDialog* dialog, int result) {
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    if (QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(result))) {
      button->click();
      return;
    }
  }
  dialog->done(result);
}

}  // namespace

DialogAnswerer::DialogAnswerer(int result)
    : DialogAnswerer([result](QDialog* dialog) { finish(dialog, result); }) {}

DialogAnswerer::DialogAnswerer(Answer answer) : m_answer(std::move(answer)) {
  qApp->installEventFilter(this);
}

DialogAnswerer::~DialogAnswerer() {
  qApp->removeEventFilter(this);
}

bool DialogAnswerer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* dialog = qobject_cast<QDialog*>(watched)) {
      // Answer on the next turn: the dialog's own exec() loop must be running.
      QPointer<QDialog> guard(dialog);
      QTimer::singleShot(0, this, [this, guard] {
        if (guard && guard->isVisible())
          answer(guard);
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void DialogAnswerer::answer(QDialog* dialog) {
  ++m_answered;
  m_lastTitle = dialog->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(dialog))
    m_lastText = box->text();
  else
    m_lastText.clear();
  m_answer(dialog);
}

}  // namespace davad::test
