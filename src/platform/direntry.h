#pragma once

#include <QString>

#include <cstdint>

namespace davad::platform {

// Entries of the client's own folders, handled as entries: a link is removed
// or moved itself, never followed to what it names.

// An entry of any kind stands at `path`, a link to nothing included.
bool entryPresent(const QString& path);
// A symbolic link or a junction stands at `path`, whatever it names.
bool isLinkEntry(const QString& path);
// A folder itself stands at `path`, not a link to one.
bool isRealFolder(const QString& path);

// Removes the entry at `path` unless it is a real folder: a file, a pipe, a
// link of any kind. True when no such entry is left there.
bool removeEntry(const QString& path);
// Removes the real folder `path` with everything in it; a link inside goes as
// a link, and one at `path` itself as well.
bool removeTree(const QString& path);
// Renames the entry `from` to `to`, replacing an entry there that is no
// folder; never copies, so a pipe or a device moves without being read.
bool moveEntry(const QString& from, const QString& to);

// One of the client's work folders, `path`, lying below `base` (the data
// folder, taken as it is). Each folder from below `base` down to `path` must
// be a real one of the user's own that nobody else may change: a file, a
// pipe or a link there (even one to a folder, which would lead the client's
// writes elsewhere), another user's folder, one that others may add
// entries to or rename entries in, or one that cannot be judged blocks it.
struct OwnFolder {
  enum State { Ready, Missing, Blocked, NotMade };
  enum Block { NotAFolder, Foreign, OpenToOthers, Unchecked };
  State state = Missing;
  QString entry;  // the entry that blocks it or could not be made
  Block block = NotAFolder;
  std::uint32_t error = 0;  // the system's error code, when it could not be made or judged
};
// Looks without making anything.
OwnFolder inspectOwnFolder(const QString& base, const QString& path);
// Makes the missing folders, each its owner's only from its creation.
OwnFolder makeOwnFolder(const QString& base, const QString& path);
// Why such a folder is blocked, for the user, as in "на месте папки <entry>
// лежит файл или ссылка — удалите или переименуйте его".
QString blockedFolderText(const OwnFolder& folder);

}  // namespace davad::platform
