#pragma once

#include <QString>

namespace davad {

// The client's data folder: DAVAD_DATA_DIR when set and not empty, else the
// per-user application data location. Not created here.
QString dataDirectory();

}  // namespace davad
