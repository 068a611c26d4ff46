#pragma once

// The entries the client keeps in its data folder, which platform/datadir.h
// decides. "ui.ini" lies there only when DAVAD_DATA_DIR names the folder;
// otherwise it is the per-user settings file of the application "ui"
// (platform::perUserSettingsPath: ~/.config/VodevUVO/ui.ini here,
// %APPDATA%\VodevUVO\ui.ini on Windows).
//
// Every entry is reached through the platform layer's bounded road: regular
// files only, read with a size bound, written whole by rename, moved or
// removed as entries and never through a link. A new kept file joins this
// table and takes the same road:
//   read       platform/regularfile.h   readRegularFile
//   write      platform/replacefile.h   replaceFile (its temporaries are
//                                       cleared at start, platform/leftovers.h)
//   create     platform/newfile.h       NewFile, its owner's alone from the start
//   remove     platform/direntry.h      removeEntry, moveEntry, removeTree
//   set aside  platform/setaside.h      setAside, to "<file>.bad"
// and a settings file all of these at once through platform/settingsfile.h.

#include <QLatin1StringView>

#include <array>

namespace davad::datafolder {

inline constexpr QLatin1StringView kStore{"store.dat"};
inline constexpr QLatin1StringView kViewState{"ui.ini"};
inline constexpr QLatin1StringView kPlatformState{"state.ini"};
inline constexpr QLatin1StringView kInstanceLock{"instance.lock"};
inline constexpr QLatin1StringView kInstancePipe{"instance.pipe"};
inline constexpr QLatin1StringView kResumeMarker{"resume-after-update"};
// The cores' configurations and the probes' folders.
inline constexpr QLatin1StringView kRunFolder{"run"};
// The downloaded installer.
inline constexpr QLatin1StringView kUpdatesFolder{"updates"};

struct Entry {
  QLatin1StringView name;
  bool folder;
};

inline constexpr std::array kEntries{
    Entry{kStore, false},        Entry{kViewState, false},    Entry{kPlatformState, false},
    Entry{kInstanceLock, false}, Entry{kInstancePipe, false}, Entry{kResumeMarker, false},
    Entry{kRunFolder, true},     Entry{kUpdatesFolder, true},
};

}  // namespace davad::datafolder
