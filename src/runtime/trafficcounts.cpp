#include "runtime/trafficcounts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace davad {

namespace {

// Converting anything outside the range would be undefined, and a negative
// count would lower the totals.
qint64 byteCount(const QJsonValue& value) {
  const double count = value.toDouble(0);
  if (!std::isfinite(count) || count < 0 || count >= 9223372036854775808.0)
    return 0;
  return static_cast<qint64>(count);
}

}  // namespace

std::optional<TrafficCounts> clashTrafficLine(const QByteArray& line) {
  const QJsonObject object = QJsonDocument::fromJson(line).object();
  if (object.isEmpty())
    return std::nullopt;
  return TrafficCounts{byteCount(object.value(u"up")), byteCount(object.value(u"down"))};
}

std::optional<TrafficCounts> xrayInboundCounters(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject())
    return std::nullopt;
  const QJsonObject inbound =
      document.object().value(u"stats").toObject().value(u"inbound").toObject().value(u"mixed-in").toObject();
  return TrafficCounts{byteCount(inbound.value(u"uplink")), byteCount(inbound.value(u"downlink"))};
}

}  // namespace davad
