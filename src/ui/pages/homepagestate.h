#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

#include "ui/pages/servicefacts.h"

// The home page's decisions that need no widget: texts, the service offer and
// the arrangement by size.
namespace davad::ui {

// "HH:MM:SS" of a connection's age; the hours grow past two digits.
QString elapsedText(qint64 seconds);

// The detail line while a connection is being made: the pending text, and
// under it the reason of a reconnect cut to 160 characters. Empty when there
// is nothing pending (the line then keeps what it had).
QString pendingDetail(const QString& pending, bool reconnecting, const QString& reason);

struct ServiceOffer {
  QString text;
  bool enabled = false;
  bool visible = false;
};

ServiceOffer serviceOffer(const ServiceFacts& facts);

// The four arrangements of the page.
enum class HomeLayout : int { Single = 0, TwoColumns = 1, WideTwoColumns = 2, NoServers = 3 };

struct HomeGeometry {
  HomeLayout layout = HomeLayout::NoServers;
  int sideMargin = 18;   // left and right of the content
  int graphHeight = 96;  // the speed graph's fixed height
};

HomeGeometry homeGeometry(QSize page, bool hasServers);

// The radius of the glow around `centre` on a page of `page` size.
double glowRadius(QPointF centre, QSize page);

}  // namespace davad::ui
