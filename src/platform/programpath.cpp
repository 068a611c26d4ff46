#include "platform/programpath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/testhooks_p.h"

namespace davad::platform {

namespace {
QString g_programFileOverride;
}  // namespace

QString programFilePath() {
  return g_programFileOverride.isEmpty() ? QCoreApplication::applicationFilePath() : g_programFileOverride;
}

QString programDirPath() {
  return QFileInfo(programFilePath()).absolutePath();
}

void testhooks::setProgramFilePath(const QString& path) {
  g_programFileOverride = path;
}

}  // namespace davad::platform
