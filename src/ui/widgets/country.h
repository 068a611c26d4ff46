#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace davad::ui {

// The country of a name that begins with a flag emoji, as two upper-case
// letters, or empty. `rest` gets the name without the flag, trimmed (the whole
// name when there is no flag).
QString countryCode(const QString& name, QString* rest = nullptr);

// The country tile of a server name: its flag, else its two letters, else a globe.
void paintCountry(QPainter* p, const QRectF& rect, const QString& name, bool selected, double dpr);

}  // namespace davad::ui
