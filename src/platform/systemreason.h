#pragma once

#include <QString>

#include <cstdint>

// The one shape of a reason for the user that carries the system's own words.
namespace davad::platform {

// The system's words for its error code `error`; empty for 0.
QString systemErrorText(std::uint32_t error);
// `reason` with the system's words after it in brackets ("нет доступа
// (Permission denied)"); `reason` alone when the system said nothing.
QString withSystemReason(const QString& reason, const QString& systemText);
QString withSystemReason(const QString& reason, std::uint32_t error);

}  // namespace davad::platform
