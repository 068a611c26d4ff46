#pragma once

#include <QString>

namespace davad::update {

// The installer's file name from its link: the last path segment, fully
// decoded, when it is a plain name (a letter or digit first, at most 121
// characters, no "..") with the platform's installer ending, matched
// case-sensitively; else empty.
QString installerFileName(const QString& url, const QString& platformId);

// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
QString fileSha256(const QString& path);

}  // namespace davad::update
