#pragma once

#include <QString>

namespace davad::theme {

// The application-wide style sheet for the current colours and look, built
// anew on every call; call it after apply().
QString styleSheet();

}  // namespace davad::theme
