#include "platform/leftovers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "model/datafolder.h"
#include "platform/direntry.h"
#include "platform/replacefile.h"

namespace davad::platform {

namespace {

// The entries of `folder` whose names `isLeftover` picks; a folder of such a
// name is left alone, as no write leaves one.
template <typename Pick>
void removeEntriesIn(const QString& folder, Pick isLeftover) {
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (isLeftover(name))
      removeEntry(dir.filePath(name));
  }
}

void removeAnyTemporaryIn(const QString& folder) {
  removeEntriesIn(folder, [](const QString& name) { return isTemporaryName(name); });
}

}  // namespace

void removeLeftoverTemporaries(const QString& dataDir) {
  removeEntriesIn(dataDir, [](const QString& name) {
    return std::any_of(
        datafolder::kEntries.begin(), datafolder::kEntries.end(),
        [&name](const datafolder::Entry& entry) { return isTemporaryName(name, QString(entry.name)); });
  });
  for (const datafolder::Entry& entry : datafolder::kEntries) {
    const QString folder = QDir(dataDir).filePath(entry.name);
    if (!entry.folder || !isRealFolder(folder))
      continue;
    removeAnyTemporaryIn(folder);
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
      const QString inner = QDir(folder).filePath(name);
      if (isRealFolder(inner))
        removeAnyTemporaryIn(inner);
    }
  }
}

void removeTemporariesOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  removeEntriesIn(QFileInfo(path).path(),
                  [&name](const QString& entry) { return isTemporaryName(entry, name); });
}

}  // namespace davad::platform
