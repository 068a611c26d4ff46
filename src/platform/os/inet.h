#pragma once

namespace davad::os {

// Tells the running programs that the per-user proxy settings changed, so they
// read them again (WinINet: "settings changed", then "refresh").
void announceProxySettingsChanged();

}  // namespace davad::os
