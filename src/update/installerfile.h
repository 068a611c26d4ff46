#pragma once

#include <QString>
#include <QtGlobal>

namespace davad::update {

// The installer's file name from its link: the last path segment, fully
// decoded, when it is a plain name (a letter or digit first, at most 121
// characters, no "..") with the platform's installer ending, matched
// case-sensitively; else empty.
QString installerFileName(const QString& url, const QString& platformId);

// The largest installer taken, downloaded or found in the folder.
inline constexpr qint64 kInstallerMaxBytes = 536870912;  // 512 MiB

// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read,
// is larger than kInstallerMaxBytes or is no regular file (a pipe would hold
// the hash up, a device feed it without end).
QString fileSha256(const QString& path);

}  // namespace davad::update
