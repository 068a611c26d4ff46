#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

#include "update/manifest.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

// What the update block of the settings page shows, decided from the
// updater's and the installer's facts without widgets.
namespace davad::ui {

struct UpdateFacts {
  bool checking = false;
  std::optional<update::Release> release;  // the updater's offer
  Updater::Outcome outcome = Updater::None;
  QString lastCheckText;
  bool hasInstaller = false;
  UpdateInstaller::State installerState = UpdateInstaller::Idle;
  QString installerVersion;  // of the release the installer works on
  QString installerText;
};

struct UpdateBlockView {
  bool checkEnabled = true;
  QString checkText;
  bool releaseShown = false;  // the update and release-notes buttons
  bool updateEnabled = false;
  QString updateText;
  QString status;
  QColor statusColour;
};

UpdateBlockView updateBlockView(const UpdateFacts& facts);

// "Последняя проверка: …" relative to `now` by calendar days; empty for an
// invalid time.
QString lastCheckLine(const QDateTime& when, const QDateTime& now);

}  // namespace davad::ui
