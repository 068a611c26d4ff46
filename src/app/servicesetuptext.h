#pragma once

#include <QString>

namespace davad {

// What the user reads when an install (`install`) or remove command of the
// service ended with exit code `code` (a ServiceSetupCode value or a Windows
// error code); empty for success.
QString serviceCommandError(bool install, int code);

}  // namespace davad
