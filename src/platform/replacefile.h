#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace davad::platform {

// Writes `bytes` to a new file beside `path` and renames it over the name, so
// the name holds the old content or the new, never a part of it. A link at
// the name is replaced, not written through: it may lead to another of the
// client's files. The file is readable and writable by its owner only from
// its creation, before the first byte. False when a step failed; the name
// then holds what it held.
bool replaceFile(const QString& path, QByteArrayView bytes);
// The same for a file that is deleted again soon and need not survive a
// crash of the system: its bytes are not pushed to the disk first.
bool replaceScratchFile(const QString& path, QByteArrayView bytes);

// The name a write by rename puts the new content at first: `path` with
// ".new-" and eight random lower-case hexadecimal digits added, a name of its
// own per write. Every write by rename in the client's folders takes its
// temporary from here, so that a start knows what a crash between the write
// and the rename left behind.
QString temporaryPathFor(const QString& path);
// Whether the file name `name` is one temporaryPathFor makes for the file
// named `of`, or, with `of` empty, for any name.
bool isTemporaryName(QStringView name, const QString& of = {});

}  // namespace davad::platform
