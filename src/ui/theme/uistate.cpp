#include "ui/theme/uistate.h"
#include "model/datafolder.h"
#include "platform/datadir.h"

#include <QDir>

namespace davad::ui {

namespace {

bool inNamedDataFolder() {
  return !platform::namedDataDirectory().isEmpty();
}

}  // namespace

QString uiStateFolder() {
  return inNamedDataFolder() ? platform::dataDirectory() : platform::perUserSettingsFolder();
}

QString prepareUiStateFolder() {
  return inNamedDataFolder() ? QString() : platform::preparePerUserSettingsFolder();
}

platform::SettingsFile* uiState() {
  // In the folder as judged at the start, where a link on the way led then.
  static platform::SettingsFile* const store = new platform::SettingsFile(
      QDir(uiStateFolder()).filePath(datafolder::kViewState), platform::SettingsFile::Writes::OnEveryChange);
  return store;
}

}  // namespace davad::ui
