#pragma once

#include <QJsonObject>

namespace davad {

// Adds the rule rejecting "172.19.0.0/30" to a sing-box TUN configuration,
// right after its first "hijack-dns" rule, or last when there is none.
void addTunRejectRule(QJsonObject& config);

}  // namespace davad
