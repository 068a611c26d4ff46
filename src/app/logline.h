#pragma once

#include <QString>
#include <QTime>

namespace davad {

// The log keeps this many lines; older ones go.
inline constexpr int kLogCapacity = 2000;

// "HH:mm:ss  source  text": the source padded with spaces to 8 characters
// and never cut, the text unchanged.
QString formatLogLine(const QTime& time, const QString& source, const QString& text);

// A sing-box line saying the server refused its Reality handshake, which the
// user avoids by choosing another core.
bool isRealityRejection(const QString& source, const QString& text);

}  // namespace davad
