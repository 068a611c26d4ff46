#pragma once

#include <QString>

#include "model/deviceinfo.h"

// Who this machine is, for the device headers of subscription requests.
namespace davad::platform {

// Reads the registry and the system on every call; may record a new
// installation id in the platform state store when the machine has no id of its own.
DeviceInfo deviceInfo();

// The model text from the BIOS maker and product names: the product alone when
// it already begins with the maker (same case), else both; "PC" when empty.
QString deviceModel(const QString& manufacturer, const QString& product);

// The hardware id of a machine id: 32 lower-case hexadecimal digits.
QString hardwareId(const QString& machineId);

}  // namespace davad::platform
