#pragma once

#include <QColor>
#include <QString>

namespace davad::theme {

// "rgba(r,g,b,a)" with 8-bit decimal channels and alpha, for style sheets.
QString rgba(const QColor& colour);

}  // namespace davad::theme
