#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/pages/appslist.h"

class QLabel;
class QVBoxLayout;

namespace davad {
class AppController;
}

namespace davad::ui {

class Segmented;

// The page on which the user picks the programs that use the tunnel ("include")
// or bypass it ("exclude") in "tun" mode. It edits appMode and apps through
// the controller only and rebuilds from settingsChanged.
class AppsPage : public QWidget {
  Q_OBJECT

 public:
  explicit AppsPage(AppController* controller, QWidget* parent = nullptr);

  void refresh();
  void addApps(const QStringList& names);
  void removeApp(const QString& name);
  void pickFile();
  void pickRunning();

 Q_SIGNALS:
  void back();

 private:
  void onModeChanged(int index);
  void writeApps(const QStringList& apps);
  void clearList();
  QWidget* makeRow(const QString& name, bool enabled);

  AppController* m_controller;
  Segmented* m_modes = nullptr;
  QLabel* m_explanation = nullptr;
  QLabel* m_proxyNote = nullptr;
  QVBoxLayout* m_listLayout = nullptr;
  QLabel* m_emptyLabel = nullptr;
  QWidget* m_buttons = nullptr;
  // Mode, app mode and list as last shown: other settings leave the rows alone.
  QString m_shownState;
};

}  // namespace davad::ui
