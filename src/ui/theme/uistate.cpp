#include "ui/theme/uistate.h"
#include "model/datafolder.h"
#include "platform/datadir.h"

#include <QDir>

namespace davad::ui {

platform::SettingsFile* uiState() {
  static platform::SettingsFile* const store = [] {
    // In the data folder as judged at the start, where a link on the way led then.
    const bool named = !platform::namedDataDirectory().isEmpty();
    return new platform::SettingsFile(named ? QDir(platform::dataDirectory()).filePath(datafolder::kViewState)
                                            : platform::perUserSettingsPath(QStringLiteral("ui")),
                                      platform::SettingsFile::Writes::OnEveryChange);
  }();
  return store;
}

}  // namespace davad::ui
