#pragma once

#include <QString>

#include <stdexcept>

namespace davad {

// Thrown by the generators for a profile the chosen core cannot run; catch sites show `message`.
class UnsupportedProfile : public std::runtime_error {
 public:
  explicit UnsupportedProfile(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}

  QString message;
};

}  // namespace davad
