#include "ui/theme/uistate.h"
#include "model/datafolder.h"

#include <QDir>

namespace davad::ui {

platform::SettingsFile* uiState() {
  static platform::SettingsFile* const store = [] {
    const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
    return new platform::SettingsFile(dataDir.isEmpty() ? platform::perUserSettingsPath(QStringLiteral("ui"))
                                                        : QDir(dataDir).filePath(datafolder::kViewState),
                                      platform::SettingsFile::Writes::OnEveryChange);
  }();
  return store;
}

}  // namespace davad::ui
