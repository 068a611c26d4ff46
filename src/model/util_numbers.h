#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace davad {

// 1 to 9 ASCII digits with a value from lo to hi.
std::optional<int> parseBoundedInt(const std::optional<QString>& text, int lo, int hi);

// A JSON number without fraction from lo to hi; strings are not numbers here.
std::optional<int> boundedIntValue(const QJsonValue& value, int lo, int hi);

// Byte count in Russian units ("1.5 КБ").
QString formatBytes(double bytes);

// The count in decimal, its thousands set apart by no-break spaces ("10 000").
QString groupedCount(qint64 count);

}  // namespace davad
