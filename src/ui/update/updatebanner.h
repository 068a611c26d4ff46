#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace davad {
class Updater;
class UpdateInstaller;
}  // namespace davad

namespace davad::ui {

class IconLabel;
class ProgressLine;

// The home page's offer of a newer release: update now, read what is new, or
// postpone until the next version (not for a critical release). Shows the
// installer's progress only while it works on the offered version.
class UpdateBanner : public QWidget {
  Q_OBJECT

 public:
  // `installer` may be null: the banner then only tells about the release.
  UpdateBanner(Updater* updater, UpdateInstaller* installer, QWidget* parent = nullptr);

  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void postpone();

  Updater* m_updater;
  UpdateInstaller* m_installer;
  IconLabel* m_icon;
  QLabel* m_title;
  QLabel* m_detail;
  ProgressLine* m_progress;
  QPushButton* m_updateButton;
  QPushButton* m_laterButton;
  bool m_critical = false;
};

}  // namespace davad::ui
