#pragma once

#include <QString>

#include <stdexcept>

namespace davad {

// The one body of the exceptions the lower layers throw; catch sites show `message`.
class Error : public std::runtime_error {
 public:
  explicit Error(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}

  QString message;
};

// Thrown by the link parsers for an unusable link.
class FormatError : public Error {
 public:
  using Error::Error;
};

}  // namespace davad
