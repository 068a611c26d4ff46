#pragma once

namespace davad::platform {

// Whether the client runs with administrator rights.
bool isElevated();

}  // namespace davad::platform
