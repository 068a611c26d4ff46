#pragma once

#include <QString>

namespace davad::platform {

struct ShellStart {
  bool started = false;
  quint32 error = 0;  // the system's error code when it did not start
};

// Starts the program at `path` the way the shell opens a file (a normal
// window, no elevation of our own) with the command-line `parameters`, and
// returns once the system has started it.
ShellStart shellOpen(const QString& path, const QString& parameters);

}  // namespace davad::platform
