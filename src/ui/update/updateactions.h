#pragma once

#include <QString>

#include "update/updateinstaller.h"

class QWidget;

namespace davad {
class Updater;
}

// What the update views share: which installer state belongs to the offered
// release, and the two ways to act on a release.
namespace davad::ui {

// The installer's state as far as it concerns the release of `version`:
// Idle when there is no installer or it works on another version.
UpdateInstaller::State installerStateFor(const UpdateInstaller* installer, const QString& version);
// Downloading, verifying or launching: no second start may happen.
bool isInstallerBusy(UpdateInstaller::State state);

// Downloads, verifies and launches the release, unless the installer is busy.
void startUpdate(UpdateInstaller* installer, const update::Release& release);
// Opens a non-blocking, self-deleting release dialog for the updater's
// release; nothing when there is none.
void showReleaseDialog(Updater* updater, UpdateInstaller* installer, QWidget* parent);

}  // namespace davad::ui
