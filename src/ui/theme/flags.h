#pragma once

#include <QPixmap>
#include <QString>

namespace davad::theme {

// The flag of a two-letter country code (any case) covering a width x height
// tile with corners of radius 5; null for other codes and codes without a flag.
QPixmap flag(const QString& code, int width, int height, double dpr);

}  // namespace davad::theme
