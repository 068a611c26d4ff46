#pragma once

#include <QString>

#include <optional>

namespace davad {

// Lenient base64 (standard or URL-safe alphabet, blanks ignored, padding optional)
// of UTF-8 text; no value when the text is not that.
std::optional<QString> tryB64(const QString& text);

}  // namespace davad
