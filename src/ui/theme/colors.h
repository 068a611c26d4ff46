#pragma once

#include <QColor>
#include <QString>

// The process-wide colours of the interface. Every view reads them when it
// paints; apply() switches them all at once.
namespace davad::theme {

enum class Style : int { Green = 0, Black = 1 };

extern QColor bg;
extern QColor surface;
extern QColor raised;
extern QColor text;
extern QColor muted;
extern QColor faint;
extern QColor green;
extern QColor greenDeep;
extern QColor greenInk;
extern QColor accentHover;
extern QColor blue;
extern QColor logText;
extern QColor line;
extern QColor lineStrong;

// The same in both styles; apply() never writes them.
extern const QColor good;
extern const QColor warn;
extern const QColor danger;

void apply(Style style, bool liquid);
Style style();
bool liquid();

QColor windowBg();
QColor glassLight();
// bg as 0xRRGGBB.
int bgRgb();
// "rgba(r,g,b,a)" of the style's tint with the given alpha (0-255).
QString tint(int alpha);

}  // namespace davad::theme
