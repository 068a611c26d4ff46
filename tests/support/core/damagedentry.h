#pragma once

#include <QList>
#include <QString>

namespace davad::test {

// Puts at `path` what a damaged or hand-edited folder may hold where the
// client expects one of its files: "pipe", "folder" (holding a file, so it
// cannot simply be removed), a link to a device ("/dev/zero"), "link:NAME" (a
// link to NAME beside `path`, dangling while there is none), or else a
// regular file of the text `kind`. False when that failed.
bool placeEntry(const QString& kind, const QString& path);

struct EntryKind {
  const char* name;
  QString kind;  // for placeEntry
};
// What a settings file must not be read as: typed values, plain and escaped
// (the toolkit would build a list of 2^31 points of them), a pipe, a folder
// and a link to an endless device.
QList<EntryKind> unreadableSettingsKinds();
// What may lie where the toolkit would put a lock file beside a settings
// file: a pipe and a folder.
QList<EntryKind> lockFileKinds();
// What any entry of the data folder may be found as: an empty file, text that
// is not the client's, a folder, a pipe, a link to an endless device, a
// dangling link and a link to the store.
QList<EntryKind> damagedEntryKinds();
// A data column "kind" with a row for each of `kinds`.
void addKindRows(const QList<EntryKind>& kinds);

// Empty when `path` itself (not what a link there names) is a regular file
// its owner alone may read and write; else what it is instead.
QString ownerOnlyFileFault(const QString& path);

}  // namespace davad::test
