#pragma once

#include <QByteArray>
#include <QtGlobal>

// The marker "resume-after-update": written when the update installer quits
// the client during a connection, read and removed at the next start.
namespace davad::resume {

// A marker younger than this reconnects at start.
inline constexpr quint64 kWindowMs = 900000;
// The largest marker read; one the client wrote holds about 13 digits.
inline constexpr qint64 kMaxBytes = 256;

// The marker's content: the time in ms since the epoch, decimal, no line end.
QByteArray markerContent(qint64 nowMs);

// Whether a marker with `content` still asks to reconnect at `nowMs`. Content
// that is not a decimal number counts as 0 (far too old); a time in the
// future is too old as well, the difference being taken unsigned.
bool isFresh(const QByteArray& content, qint64 nowMs);

}  // namespace davad::resume
