#pragma once

#include <QObject>
#include <memory>

namespace davad {
class AppController;
}

namespace davad::ui {

// The running instance's long-lived objects: the controller for the whole run,
// with the update schedule and the shut-down wired to the application.
class Shell : public QObject {
  Q_OBJECT

 public:
  explicit Shell(QObject* parent = nullptr);
  ~Shell() override;

  AppController& controller() { return *m_controller; }

 private:
  void restoreUpdateState();

  std::unique_ptr<AppController> m_controller;
};

}  // namespace davad::ui
