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

// Makes the data folder `dir` ready to hold the client's files: a missing one
// is made its user's alone from its creation (its missing parents as the
// system makes folders); one that stands must be the user's and closed to
// others, and is left as it is. Empty when it can be used, else why not, for
// the user ("она принадлежит другому пользователю").
QString prepareDataFolder(const QString& dir);

}  // namespace davad::platform
