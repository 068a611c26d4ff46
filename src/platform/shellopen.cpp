#include "platform/shellopen.h"

#include "platform/os/file.h"

#include <QDir>

namespace davad::platform {

ShellStart shellOpen(const QString& path, const QString& parameters) {
  const os::ShellStart start =
      os::shellOpen(QDir::toNativeSeparators(path).toStdWString(), parameters.toStdWString());
  return {start.started, start.error};
}

}  // namespace davad::platform
