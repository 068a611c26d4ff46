#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace davad::platform {

// The bytes of a regular file no larger than `limit`, copied once; nullopt
// when it cannot be opened or read, is larger, or is no regular file (a pipe
// or a device could stall the reader or feed it without end). Others may
// change the file meanwhile: one that shrinks gives the bytes it still had,
// one that grows its length at the opening.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit);

// The SHA-256 of such a file in lower-case hexadecimal, read in pieces
// rather than held whole; empty when it would be nullopt above. The one way a
// file's digest is taken.
QString regularFileSha256(const QString& path, qint64 limit);

}  // namespace davad::platform
