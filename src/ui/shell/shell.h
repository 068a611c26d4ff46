#pragma once

#include <QObject>
#include <memory>

namespace davad {
class AppController;
}

namespace davad::ui {

class TrayHost;

// The running instance's long-lived objects: the controller and the tray host
// for the whole run, with the update schedule and the shut-down wired to the
// application.
class Shell : public QObject {
  Q_OBJECT

 public:
  explicit Shell(QObject* parent = nullptr);
  ~Shell() override;

  AppController& controller() { return *m_controller; }
  TrayHost& tray() { return *m_tray; }

 private:
  void restoreUpdateState();

  std::unique_ptr<AppController> m_controller;
  // Reads the controller: declared after it, so it goes first.
  std::unique_ptr<TrayHost> m_tray;
};

}  // namespace davad::ui
