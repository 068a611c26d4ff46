#pragma once

#include <QString>

namespace davad {

// Shape tests only: "999.0.0.1" is an IPv4 shape, any hex-digit text with ":" an IPv6 one.
bool isIp(const QString& text);

bool isCidrOrIp(const QString& text);

}  // namespace davad
