#include "app/storesetaside.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr qsizetype kKeptGenerations = 5;

// An older set-aside store, named after the time of its last write.
QString generationName(const QString& badPath) {
  QDateTime when = QFileInfo(badPath).lastModified().toUTC();
  QString name;
  do {
    name = badPath + u'-' + when.toString(u"yyyyMMdd-HHmmss"_s);
    when = when.addSecs(1);
  } while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
  return name;
}

// The names sort by time. The oldest stays whatever follows: when the store
// fails at every start (another user's protection, say), each fresh one is
// set aside in turn, and the first one set aside holds the user's servers.
void dropOldGenerations(const QString& badPath) {
  const QFileInfo bad(badPath);
  const QRegularExpression generation(u"^"_s + QRegularExpression::escape(bad.fileName()) +
                                      u"-\\d{8}-\\d{6}$"_s);
  QDir dir = bad.absoluteDir();
  QStringList names =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  names.removeIf([&generation](const QString& name) { return !generation.match(name).hasMatch(); });
  for (qsizetype i = 1; i + kKeptGenerations <= names.size(); ++i)
    dir.remove(names.at(i));
}

}  // namespace

QString setStoreAside(const QString& path) {
  const QString bad = path + u".bad"_s;
  if (QFileInfo(bad).isFile()) {
    if (!QFile::rename(bad, generationName(bad)))
      return {};
    dropOldGenerations(bad);
  }
  return QFile::rename(path, bad) ? bad : QString();
}

}  // namespace davad
