#include "platform/runningapps.h"

#include "platform/os/apps.h"
#include "platform/os/shared/appchoice.h"

namespace davad::platform {

QList<AppEntry> runningApps() {
  const auto titles = os::windowTitles();
  const auto snapshot = os::processSnapshot();
  if (!snapshot)
    return {};
  QList<AppEntry> apps;
  for (const os::AppChoice& app : os::chooseRunningApps(*snapshot, titles, os::imagePath))
    apps.append({QString::fromStdWString(app.exeName), QString::fromStdWString(app.path),
                 QString::fromStdWString(app.title)});
  return apps;
}

}  // namespace davad::platform
