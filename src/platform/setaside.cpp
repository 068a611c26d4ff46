#include "platform/setaside.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/direntry.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

constexpr qsizetype kKeptGenerations = 5;

// An older set-aside file, named after the time of its last write.
QString generationName(const QString& badPath) {
  // A link to nothing has no time of its own to give.
  QDateTime when = QFileInfo(badPath).lastModified().toUTC();
  if (!when.isValid())
    when = QDateTime::currentDateTimeUtc();
  QString name;
  do {
    name = badPath + u'-' + when.toString(u"yyyyMMdd-HHmmss"_s);
    when = when.addSecs(1);
  } while (entryPresent(name));
  return name;
}

// The names sort by time. The oldest stays whatever follows: when a file
// fails at every start (the store under another user's protection, say),
// each fresh one is set aside in turn, and the first one holds the user's data.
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

QString setAside(const QString& path) {
  const QString bad = path + u".bad"_s;
  // A folder there stays, and so does the file: it cannot take its place.
  if (entryPresent(bad) && !isRealFolder(bad)) {
    if (!moveEntry(bad, generationName(bad)))
      return {};
    dropOldGenerations(bad);
  }
  return moveEntry(path, bad) ? bad : QString();
}

}  // namespace davad::platform
