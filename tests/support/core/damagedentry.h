#pragma once

#include <QList>
#include <QString>

namespace davad::test {

// Puts at `path` what a damaged or hand-edited folder may hold where the
// client expects one of its files: "pipe", "folder" (holding a file, so it
// cannot simply be removed), a link to a device ("/dev/zero"), or else a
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
// A data column "kind" with a row for each of `kinds`.
void addKindRows(const QList<EntryKind>& kinds);

}  // namespace davad::test
