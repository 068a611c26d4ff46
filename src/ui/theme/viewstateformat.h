#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QSettings>

#include <optional>

namespace davad::ui {

// The largest view-state file read; the client writes a few kilobytes.
inline constexpr qsizetype kViewStateMaxBytes = qsizetype(1) << 20;

// The toolkit's INI notation read as plain values only: texts, lists of texts
// and bytes. The toolkit's own INI reader would rebuild "@Variant(...)" and
// its other typed values (however their characters are escaped) into any type
// with sizes the file chooses; the client never writes them, so a file that
// holds one fails to read. Keys, sections, escapes, quotes and comments read
// as the toolkit reads them.
bool parseViewState(QByteArrayView text, QSettings::SettingsMap& values);

// The values in that notation, byte for byte what the toolkit's INI writer
// writes for texts, truth values, numbers and bytes.
QByteArray viewStateText(const QSettings::SettingsMap& values);

// At most `limit` bytes from the device; nothing when it holds more.
std::optional<QByteArray> readAtMost(QIODevice& device, qsizetype limit);

// The settings format of "ui.ini", registered with the toolkit on first use.
QSettings::Format viewStateFormat();

}  // namespace davad::ui
