#pragma once

#include "model/errors.h"

namespace davad {

// Thrown by the generators for a profile the chosen core cannot run.
class UnsupportedProfile : public Error {
 public:
  using Error::Error;
};

}  // namespace davad
