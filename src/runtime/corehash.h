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
// SHA-256 of the whole file in lower-case hex, or "" when it cannot be read.
QString fileSha256(const QString& path);
// True when the file may be used: its name has no pinned hash, or its contents
// match it. On a mismatch the Russian message goes to `message` when given.
// Safe to call from any thread.
bool verifyCoreFile(const QString& path, QString* message = nullptr);
QStringList pinnedCoreFiles();

}  // namespace davad
