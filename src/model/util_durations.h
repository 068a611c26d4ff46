#pragma once

#include <QString>

#include <optional>

namespace davad {

// A duration in Go's notation ("1h30m", ".5s", "-1.5h") in nanoseconds; not trimmed.
std::optional<double> parseGoDurationNs(const QString& text);

}  // namespace davad
