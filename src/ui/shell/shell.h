#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTimer;

namespace davad {
class AppController;
}

namespace davad::ui {

// The running instance's long-lived objects: the controller, for the whole run.
class Shell : public QObject {
  Q_OBJECT

 public:
  explicit Shell(QObject* parent = nullptr);
  ~Shell() override;

  AppController& controller() { return *m_controller; }

  // After the wiring: the first window, or none when the start is hidden.
  void start(const QStringList& options, const QString& startLink);
  // A second start asked to show the window, with a link to open or none.
  void showWindow(const QString& link);

 private:
  void restoreUpdateState();

  std::unique_ptr<AppController> m_controller;
};

}  // namespace davad::ui
