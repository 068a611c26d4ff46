#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include "model/models.h"

class QPainter;

// The server list's rows as plain records and the arithmetic that places
// them, painted without a model or a controller.
namespace davad::ui {

// What a group header shows.
struct GroupHeader {
  QString title;
  QString status;
  bool error = false;  // the status is a refresh error
  bool menu = false;   // a subscription: the menu glyph is drawn
  bool hovered = false;
};

// What a server card shows.
struct ServerCard {
  QString name;  // the profile's name, a leading flag emoji included
  QString subtitle;
  int latency = latency::none;
  bool selected = false;
  bool connected = false;
  bool hovered = false;
};

struct HeaderLayout {
  QRectF title;
  QRectF status;
  QPointF menu;  // top-left corner of the menu glyph
};

// The boxes of a header row; without a menu the texts take its room too.
HeaderLayout headerLayout(const QRectF& row, bool menu);

struct CardLayout {
  QRectF card;
  QRectF outline;  // the card inset by half a pixel, so 1 px lines fall on whole pixels
  QRectF accent;
  QRectF flag;
  QRectF latency;  // right-aligned latency text; empty without a text
  QPointF signal;  // bottom-left of the signal bars
  QRectF name;
  QPointF chip;  // top-left of the connected mark
};

// The boxes of a server row whose latency text is `latencyWidth` wide (0 for
// none), with signal bars or without.
CardLayout cardLayout(const QRectF& row, qreal latencyWidth, bool bars);
// The subtitle box once a connected mark `chipWidth` wide (0 for none) took
// its place; the subtitle is drawn only when the box is wider than 24 px.
QRectF subtitleBox(const CardLayout& layout, qreal chipWidth);
bool subtitleFits(const QRectF& box);

void paintGroupHeader(QPainter* p, const QRectF& row, const GroupHeader& header, double dpr);
void paintServerCard(QPainter* p, const QRectF& row, const ServerCard& card, double dpr);
// The keyboard focus on the list's current row, just around its card.
void paintRowFocus(QPainter* p, const QRectF& row);

}  // namespace davad::ui
