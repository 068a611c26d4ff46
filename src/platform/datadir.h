#pragma once

#include <QString>

// The one place that decides where the client keeps its files; the names in
// it are those of model/datafolder.h.
namespace davad::platform {

// The folder DAVAD_DATA_DIR names when it is set and not empty, else empty.
// A test or a portable run keeps every file of the client there, "ui.ini"
// included.
QString namedDataDirectory();

// The client's data folder. Once prepareDataDirectory() accepted it, the
// folder it judged, where the system took the path then (absolute, no link
// and no ".." on it), so a link changed later leads the client nowhere new;
// before, the named one, else the per-user application data location.
QString dataDirectory();

// Makes this run's data folder ready, as prepareDataFolder does, and once it
// is accepted dataDirectory() names the folder judged. The per-user location
// is judged from below the folder the system names for the user's
// application data (the XDG data home, the Roaming AppData folder): that one
// and what lies above it are the system's. A named folder is judged whole.
// Empty when it can be used, else why not, for the user.
QString prepareDataDirectory();

// Makes the data folder `dir` ready to hold the client's files, its path
// walked as the system walks it. It is used only where nobody but the user
// (or root, SYSTEM, Administrators) can replace it: not the folder, not a
// link met on the way, not any folder above it or above where a link leads.
// Missing folders on the way are made, each its user's alone from its
// creation, and only once all above it is judged; one that stands is left
// as it is. Empty when it can be used, with the folder judged in `judged`
// when given; else why not, for the user ("она принадлежит другому
// пользователю", "папка /srv/shared принадлежит другому пользователю").
QString prepareDataFolder(const QString& dir, QString* judged = nullptr);

// The folder of the per-user settings files (perUserSettingsPath), where
// "ui.ini" lies when DAVAD_DATA_DIR is not set. Once
// preparePerUserSettingsFolder() accepted it, the folder it judged; before,
// where the toolkit places them.
QString perUserSettingsFolder();

// Makes the per-user settings folder ready as prepareDataDirectory() makes
// the data folder, judged from below the folder the system names for the
// user's configuration (the XDG config home, the Roaming AppData folder).
// Empty when it can be used, else why not, for the user.
QString preparePerUserSettingsFolder();

}  // namespace davad::platform
