#pragma once

// Who is asking for a subscription: filled once by the platform layer and
// sent, when the user allows it, in the device headers of the request.

#include <QString>

namespace davad {

struct DeviceInfo {
  QString hwid;  // 32 lower-case hexadecimal digits, empty when unknown
  QString os;
  QString osVersion;
  QString model;
  QString appVersion;
};

}  // namespace davad
