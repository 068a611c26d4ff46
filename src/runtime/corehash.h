#pragma once

#include <QString>
#include <QStringList>

namespace davad {

namespace corehash {

// One shipped file of the "cores" folder and the SHA-256 of its build.
struct FileHash {
  const char* name;
  const char* sha256;  // 64 lower-case hexadecimal digits
};

// Ends with a row of two null pointers.
extern const FileHash kFiles[];

}  // namespace corehash

// The pinned hash of a file name (no folder, any letter case), or "".
QString pinnedCoreHash(const QString& fileName);
// True when the file may be used: its name has no pinned hash, or it is a
// regular file of at most 1 GiB whose contents match it (a pipe or a device
// there is refused unread). On a mismatch the Russian message goes to
// `message` when given. Safe to call from any thread.
bool verifyCoreFile(const QString& path, QString* message = nullptr);
QStringList pinnedCoreFiles();

}  // namespace davad
