#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// What the cores' statistics endpoints report, read from their JSON. A byte
// count that is not a finite JSON number from 0 to below 2^63 reads as 0.
namespace davad {

struct TrafficCounts {
  qint64 up = 0;
  qint64 down = 0;
};

// One line of the sing-box Clash API stream "/traffic": the bytes of the last
// second; nothing when the line holds no JSON object or an empty one.
std::optional<TrafficCounts> clashTrafficLine(const QByteArray& line);

// The running counters of the "mixed-in" inbound on the Xray metrics page
// "/debug/vars"; nothing when the body is not a JSON object.
std::optional<TrafficCounts> xrayInboundCounters(const QByteArray& body);

}  // namespace davad
