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

}  // namespace davad::update
