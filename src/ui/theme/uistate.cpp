#include "ui/theme/uistate.h"
#include "model/datafolder.h"
#include "platform/datadir.h"

#include <QDir>

namespace davad::ui {

platform::SettingsFile* uiState() {
  static platform::SettingsFile* const store = [] {
    const QString dataDir = platform::namedDataDirectory();
    return new platform::SettingsFile(dataDir.isEmpty() ? platform::perUserSettingsPath(QStringLiteral("ui"))
                                                        : QDir(dataDir).filePath(datafolder::kViewState),
                                      platform::SettingsFile::Writes::OnEveryChange);
  }();
  return store;
}

}  // namespace davad::ui
