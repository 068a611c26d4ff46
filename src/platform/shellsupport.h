#pragma once

#include <QStringList>
#include <QtGlobal>
#include <optional>

// The system services of the client's start-up and main window.
namespace davad::platform {

// Libraries load only from the system folder and the program's folder.
void restrictLibrarySearch();

// The process's command line as the system splits it, the program path
// first; nullopt when it cannot be split.
std::optional<QStringList> commandLineArguments();

// Hands unused memory back to the system, for a client idling in the tray.
void trimWorkingSet();

// A path that opening may make wait for the network: on a share
// ("\\server\share", "//server/share", "\\?\UNC\..."), on a drive mapped to
// one, or a system name other than a drive ("\\.\pipe\..."; "\\?\C:\..." is
// local). Judged on the full path with every link resolved, without touching
// a share.
bool isNetworkPath(const QString& path);

// Why the folder that stands in for the system's services (systems other than
// Windows) cannot hold their state, for the user; empty where it can.
QString standInFolderFault();

// A dark title bar and frame in the colour 0xRRGGBB for the native window `window`.
void setDarkTitleBar(quintptr window, int rgb);

}  // namespace davad::platform
