#include "ui/update/updateactions.h"

#include "ui/update/releasedialog.h"
#include "update/updater.h"

namespace davad::ui {

UpdateInstaller::State installerStateFor(const UpdateInstaller* installer, const QString& version) {
  if (!installer || installer->release().version != version)
    return UpdateInstaller::Idle;
  return installer->state();
}

bool isInstallerBusy(UpdateInstaller::State state) {
  return state == UpdateInstaller::Downloading || state == UpdateInstaller::Verifying ||
         state == UpdateInstaller::Launching;
}

void startUpdate(UpdateInstaller* installer, const update::Release& release) {
  if (installer && !isInstallerBusy(installer->state()))
    installer->start(release, true);
}

void showReleaseDialog(Updater* updater, UpdateInstaller* installer, QWidget* parent) {
  if (!updater || !updater->release())
    return;
  auto* dialog = new ReleaseDialog(*updater->release(), updater->currentVersion(), installer, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace davad::ui
