#include "ui/pages/homepagestate.h"

#include <algorithm>

#include "model/textcut.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

constexpr int kReasonMaxChars = 160;
constexpr int kTwoColumnsFrom = 940;
constexpr int kWideFrom = 1240;

}  // namespace

QString elapsedText(qint64 seconds) {
  const qint64 s = std::max<qint64>(seconds, 0);
  return u"%1:%2:%3"_s.arg(s / 3600, 2, 10, QChar(u'0'))
      .arg((s / 60) % 60, 2, 10, QChar(u'0'))
      .arg(s % 60, 2, 10, QChar(u'0'));
}

QString pendingDetail(const QString& pending, bool reconnecting, const QString& reason) {
  if (pending.isEmpty())
    return {};
  if (reconnecting && !reason.isEmpty())
    return pending + u'\n' + cutText(reason, kReasonMaxChars);
  return pending;
}

ServiceOffer serviceOffer(const ServiceFacts& facts) {
  const bool silent = facts.installed && !facts.available;
  const bool waiting = silent && facts.connecting;
  ServiceOffer offer;
  if (facts.op == ServiceOp::Installing)
    offer.text = u"Устанавливаем службу… подтвердите запрос Windows"_s;
  else if (facts.op == ServiceOp::Removing)
    offer.text = u"Удаляем службу…"_s;
  else if (facts.outdated)
    offer.text = u"Служба осталась от прошлой версии — обновить"_s;
  else if (silent)
    offer.text = u"Служба установлена, но не отвечает — переустановить"_s;
  else
    offer.text = u"Для режима «Весь трафик» нужна служба — установить"_s;
  offer.enabled = facts.op == ServiceOp::None;
  offer.visible = facts.op != ServiceOp::None || facts.outdated ||
                  (facts.tun && !facts.available && !facts.elevated && !waiting);
  return offer;
}

HomeGeometry homeGeometry(QSize page, bool hasServers) {
  const int w = page.width();
  const int h = page.height();
  const bool wide = hasServers && w >= kTwoColumnsFrom;
  const bool extra = hasServers && w >= kWideFrom;
  HomeGeometry geometry;
  const int d = wide ? w - 1360 : w - 560;
  geometry.sideMargin = d > 37 ? d / 2 : 18;
  geometry.graphHeight = !wide ? 96 : h >= 820 ? 200 : h >= 700 ? 150 : 110;
  geometry.layout = extra        ? HomeLayout::WideTwoColumns
                    : wide       ? HomeLayout::TwoColumns
                    : hasServers ? HomeLayout::Single
                                 : HomeLayout::NoServers;
  return geometry;
}

double glowRadius(QPointF centre, QSize page) {
  const double edge =
      std::min({centre.x(), centre.y(), page.width() - centre.x(), page.height() - centre.y()});
  const double radius = std::min(0.75 * std::min(page.width(), 900), 60 + edge);
  return std::max(radius, 120.0);
}

}  // namespace davad::ui
