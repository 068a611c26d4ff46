#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace davad {
class AppController;
}

namespace davad::ui {

// The log page: the controller's log lines, newest appended live, with
// buttons that copy the whole log and clear it.
class LogsPage : public QWidget {
  Q_OBJECT

 public:
  explicit LogsPage(AppController* controller, QWidget* parent = nullptr);

 private:
  void copyAll();
  void clearAll();

  AppController* m_controller;
  QPlainTextEdit* m_view;
};

}  // namespace davad::ui
