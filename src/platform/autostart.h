#pragma once

namespace davad::platform {

// Starts the client at the user's logon (with "--autostart"), or no longer.
void setAutoStart(bool on);
bool isAutoStart();

}  // namespace davad::platform
