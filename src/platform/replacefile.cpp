#include "platform/replacefile.h"

#include <QRandomGenerator>

#include "platform/direntry.h"
#include "platform/newfile.h"

namespace davad::platform {

namespace {

enum class Sync { Yes, No };

bool writeAndRename(const QString& path, QByteArrayView bytes, Sync sync) {
  // A name of its own per write: two writers never share a half-written file.
  const QString temporary =
      path + QStringLiteral(".new-%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
  NewFile file;
  const bool written = file.open(temporary) && file.write(bytes) && (sync == Sync::No || file.sync());
  file.close();
  // The rename replaces a link at the name rather than writing through it.
  if (written && moveEntry(temporary, path))
    return true;
  removeEntry(temporary);
  return false;
}

}  // namespace

bool replaceFile(const QString& path, QByteArrayView bytes) {
  return writeAndRename(path, bytes, Sync::Yes);
}

bool replaceScratchFile(const QString& path, QByteArrayView bytes) {
  return writeAndRename(path, bytes, Sync::No);
}

}  // namespace davad::platform
