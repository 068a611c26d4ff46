#pragma once

#include <QList>
#include <QString>

namespace davad::platform {

// A running program the user may pick for per-application routing.
struct AppEntry {
  QString exeName;
  QString path;   // full image path, the source of its icon
  QString title;  // its window's title; empty for a program without a window
};

// The user's running programs, each once: those with a window first, then the
// others, each group by name. Empty when the processes cannot be listed.
QList<AppEntry> runningApps();

}  // namespace davad::platform
