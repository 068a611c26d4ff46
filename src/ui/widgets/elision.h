#pragma once

#include <QString>

class QFontMetrics;

namespace davad::ui {

// The text as it fits `width` pixels in `metrics`: whole when it fits, else
// cut at a whole character and ended with "…". The one way the interface
// shortens a text for lack of room.
QString elided(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace davad::ui
