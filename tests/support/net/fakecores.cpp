#include "fakecores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "jsonfile.h"

namespace davad::test {

namespace {

QString recordPath(const QString& folder, const QString& role, const QString& core) {
  return QStringLiteral("%1/record-%2-%3.json").arg(folder, role, core);
}

}  // namespace

bool installFakeCores(const QString& folder, const QStringList& cores) {
  const QString fake = QStringLiteral(DAVAD_FAKECORE);
  // The fake core carries the platform's executable suffix, so its copies do too.
  const QString suffix = QFileInfo(fake).suffix();
  if (!QDir().mkpath(folder))
    return false;
  for (const QString& core : cores) {
    const QString target = folder + u'/' + core + (suffix.isEmpty() ? QString() : u'.' + suffix);
    if (!QFile::copy(fake, target))
      return false;
  }
  return true;
}

void setFakeCoreControl(const QString& folder, const QJsonObject& control) {
  writeJsonFile(folder + QStringLiteral("/fakecore.json"), control);
}

QJsonObject fakeCoreRecord(const QString& folder, const QString& role, const QString& core) {
  return readJsonFile(recordPath(folder, role, core));
}

bool hasFakeCoreRecord(const QString& folder, const QString& role, const QString& core) {
  return QFile::exists(recordPath(folder, role, core));
}

}  // namespace davad::test
