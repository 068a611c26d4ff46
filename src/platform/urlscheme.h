#pragma once

namespace davad::platform {

// Makes the current user's "vodevuvo://" and "davad://" links open this
// program. A registration that already names this program is left untouched.
void registerUrlScheme();

}  // namespace davad::platform
