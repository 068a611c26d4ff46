#include "ui/theme/colors.h"

#include "ui/theme/colors_p.h"

namespace davad::theme {

namespace {

Style g_style = Style::Green;
bool g_liquid = false;
QColor g_tint(0xB7, 0xED, 0xCC);

struct Palette {
  QRgb bg, surface, raised, text, muted, faint, green, greenDeep, greenInk, accentHover, blue, logText, tint;
  int surfaceGlassAlpha, raisedGlassAlpha;
};

constexpr Palette kGreen{0x070E0B, 0x0C1711, 0x122119, 0xEEF5F0, 0x8FA598, 0x80978A, 0x43EE98, 0x00884F,
                         0x07120C, 0x6FFFB1, 0x5CC8FF, 0xB9CDBF, 0xB7EDCC, 120,      160};
constexpr Palette kBlack{0x040404, 0x101010, 0x1B1B1B, 0xF4F4F4, 0x9D9D9D, 0x8C8C8C, 0xFFFFFF, 0x8C8C8C,
                         0x0A0A0A, 0xDCDCDC, 0x8FB8FF, 0xC8C8C8, 0xFFFFFF, 110,      150};

QColor withAlpha(QRgb rgb, int alpha) {
  QColor c = QColor::fromRgb(rgb);
  c.setAlpha(alpha);
  return c;
}

}  // namespace

QColor bg = QColor::fromRgb(kGreen.bg);
QColor surface = QColor::fromRgb(kGreen.surface);
QColor raised = QColor::fromRgb(kGreen.raised);
QColor text = QColor::fromRgb(kGreen.text);
QColor muted = QColor::fromRgb(kGreen.muted);
QColor faint = QColor::fromRgb(kGreen.faint);
QColor green = QColor::fromRgb(kGreen.green);
QColor greenDeep = QColor::fromRgb(kGreen.greenDeep);
QColor greenInk = QColor::fromRgb(kGreen.greenInk);
QColor accentHover = QColor::fromRgb(kGreen.accentHover);
QColor blue = QColor::fromRgb(kGreen.blue);
QColor logText = QColor::fromRgb(kGreen.logText);
QColor line = withAlpha(kGreen.tint, 24);
QColor lineStrong = withAlpha(kGreen.tint, 48);

const QColor good(0x43, 0xEE, 0x98);
const QColor warn(0xFF, 0xC8, 0x57);
const QColor danger(0xFF, 0x6B, 0x6B);

void apply(Style newStyle, bool newLiquid) {
  const Palette& p = newStyle == Style::Black ? kBlack : kGreen;
  g_style = newStyle;
  g_liquid = newLiquid;
  g_tint = QColor::fromRgb(p.tint);
  bg = QColor::fromRgb(p.bg);
  surface = withAlpha(p.surface, newLiquid ? p.surfaceGlassAlpha : 255);
  raised = withAlpha(p.raised, newLiquid ? p.raisedGlassAlpha : 255);
  text = QColor::fromRgb(p.text);
  muted = QColor::fromRgb(p.muted);
  faint = QColor::fromRgb(p.faint);
  green = QColor::fromRgb(p.green);
  greenDeep = QColor::fromRgb(p.greenDeep);
  greenInk = QColor::fromRgb(p.greenInk);
  accentHover = QColor::fromRgb(p.accentHover);
  blue = QColor::fromRgb(p.blue);
  logText = QColor::fromRgb(p.logText);
  line = withAlpha(p.tint, newLiquid ? 34 : 24);
  lineStrong = withAlpha(p.tint, newLiquid ? 62 : 48);
}

Style style() {
  return g_style;
}

bool liquid() {
  return g_liquid;
}

QColor windowBg() {
  return bg;
}

QColor glassLight() {
  return g_style == Style::Black ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD6, 0xFF, 0xE8);
}

int bgRgb() {
  return (bg.red() << 16) | (bg.green() << 8) | bg.blue();
}

QString tint(int alpha) {
  QColor c = g_tint;
  c.setAlpha(alpha);
  return rgba(c);
}

QString rgba(const QColor& colour) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

}  // namespace davad::theme
