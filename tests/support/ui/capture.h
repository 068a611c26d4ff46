#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace davad::test {

// The widget painted into an image at a device pixel ratio.
QImage capture(QWidget* widget, double dpr = 1.0);

// Writes the image as <name>.png into the folder named by DAVAD_UI_PNG_DIR,
// for a person to look at; does nothing when the variable is not set.
// Returns the file written, or an empty text.
QString savePng(const QImage& image, const QString& name);

// The tag of the running data row, for the names of its pictures.
QString dataTag();

}  // namespace davad::test
