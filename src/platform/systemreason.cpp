#include "platform/systemreason.h"

namespace davad::platform {

QString systemErrorText(std::uint32_t error) {
  return error == 0 ? QString() : qt_error_string(static_cast<int>(error));
}

QString withSystemReason(const QString& reason, const QString& systemText) {
  return systemText.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, systemText);
}

QString withSystemReason(const QString& reason, std::uint32_t error) {
  return withSystemReason(reason, systemErrorText(error));
}

}  // namespace davad::platform
