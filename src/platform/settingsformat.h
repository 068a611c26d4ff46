#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariantMap>

namespace davad::platform {

// The largest settings file read; the client writes a few kilobytes.
inline constexpr qsizetype kSettingsMaxBytes = qsizetype(1) << 20;

// The toolkit's INI notation read as plain values only: texts, lists of texts,
// bytes and no value ("@Invalid()", what an empty list is written as, read
// as an invalid variant, which gives the empty list again). The toolkit's own INI reader would rebuild
// "@Variant(...)" and its other typed values (however their characters are escaped) into any type with sizes
// the file chooses; the client never writes them, so a file that holds one fails to read. Keys, sections,
// escapes, quotes and comments read as the toolkit reads them.
bool parseSettingsText(QByteArrayView text, QVariantMap& values);

// The values in that notation, byte for byte what the toolkit's INI writer
// writes for texts, truth values, numbers, bytes, lists of them and no value.
QByteArray settingsText(const QVariantMap& values);

}  // namespace davad::platform
