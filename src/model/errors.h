#pragma once

#include <QString>

#include <stdexcept>

namespace davad {

// Thrown by the link parsers for an unusable link; catch sites show `message`.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}

  QString message;
};

}  // namespace davad
