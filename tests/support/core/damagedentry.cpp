#include "damagedentry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace davad::test {

bool placeEntry(const QString& kind, const QString& path) {
  if (kind == u"pipe"_s)
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
  if (kind == u"folder"_s)
    return QDir().mkpath(path + u"/held"_s);
  if (kind.startsWith(u"/dev/"_s))
    return QFile::link(kind, path);
  if (kind.startsWith(u"link:"_s))
    return QFile::link(kind.mid(5), path);
  QFile file(path);
  const QByteArray text = kind.toUtf8();
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QList<EntryKind> unreadableSettingsKinds() {
  return {{"typed value",
           uR"([proxy]
ours=@Variant(\0\0\0G\x7f\xff\xff\xff)
)"_s},
          {"escaped typed value",
           uR"([proxy]
ours=\x40Variant(\0\0\0G\x7f\xff\xff\xff)
)"_s},
          {"pipe", u"pipe"_s},
          {"folder", u"folder"_s},
          {"link to an endless device", u"/dev/zero"_s}};
}

QList<EntryKind> lockFileKinds() {
  return {{"pipe", u"pipe"_s}, {"folder", u"folder"_s}};
}

QList<EntryKind> damagedEntryKinds() {
  return {{"empty", QString()},
          {"text that is not ours", u"not ours\n"_s},
          {"folder", u"folder"_s},
          {"pipe", u"pipe"_s},
          {"link to an endless device", u"/dev/zero"_s},
          {"dangling link", u"link:missing"_s},
          {"link to the store", u"link:store.dat"_s}};
}

void addKindRows(const QList<EntryKind>& kinds) {
  QTest::addColumn<QString>("kind");
  for (const EntryKind& entry : kinds)
    QTest::addRow("%s", entry.name) << entry.kind;
}

QString ownerOnlyFileFault(const QString& path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0)
    return u"nothing at the name"_s;
  if (!S_ISREG(info.st_mode))
    return u"no regular file at the name"_s;
  if ((info.st_mode & 0777) != 0600)
    return u"mode %1, not 600"_s.arg(info.st_mode & 0777, 0, 8);
  return {};
}

}  // namespace davad::test
