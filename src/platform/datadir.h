#pragma once

#include <QString>

// The one place that decides where the client keeps its files; the names in
// it are those of model/datafolder.h.
namespace davad::platform {

// The folder DAVAD_DATA_DIR names when it is set and not empty, else empty.
// A test or a portable run keeps every file of the client there, "ui.ini"
// included.
QString namedDataDirectory();

// The client's data folder: the named one, else the per-user application
// data location. Not created here.
QString dataDirectory();

}  // namespace davad::platform
