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

// Makes the data folder `dir` ready to hold the client's files. It is used
// only where nobody but the user (or root, SYSTEM, Administrators) can
// replace it: not the folder, not a link at its name, not any folder above
// it. Missing folders on the way are made, each its user's alone from its
// creation; one that stands is left as it is. Empty when it can be used,
// else why not, for the user ("она принадлежит другому пользователю",
// "папка /srv/shared принадлежит другому пользователю").
QString prepareDataFolder(const QString& dir);

}  // namespace davad::platform
