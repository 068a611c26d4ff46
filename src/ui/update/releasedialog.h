#pragma once

#include <QDialog>

#include "update/manifest.h"

class QLabel;
class QPushButton;

namespace davad {
class UpdateInstaller;
}

namespace davad::ui {

class ProgressLine;

// The notes of one release with the update action. Keeps its own copy of the
// release, so a newer release found meanwhile changes nothing here, and shows
// the installer's state only while it works on this release.
class ReleaseDialog : public QDialog {
  Q_OBJECT

 public:
  // `installer` may be null: the dialog then offers only the download page.
  ReleaseDialog(const update::Release& release, const QString& currentVersion, UpdateInstaller* installer,
                QWidget* parent = nullptr);

  void refresh();

  // How "Обновить" installs, told by the installer file's ending.
  static QString installHint(const QString& installerUrl);
  // The maker's download page, the manual way when the update fails.
  static QString downloadPageUrl();

 private:
  UpdateInstaller* m_installer;
  update::Release m_release;
  QString m_version;
  QString m_hint;
  QLabel* m_hintLabel;
  ProgressLine* m_progress;
  QPushButton* m_updateButton;
  QPushButton* m_downloadButton;
};

}  // namespace davad::ui
