#pragma once

#include <QString>

namespace davad::platform {

// The client's own executable and its folder (the "cores" folder lies beside it).
QString programFilePath();
QString programDirPath();

}  // namespace davad::platform
