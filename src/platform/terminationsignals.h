#pragma once

#include <functional>

class QCoreApplication;

namespace davad {

// Calls `quit` on `app`'s event loop when the system asks the process to end,
// so the caller's one way of quitting runs, with its usual shut-down. Nothing
// to do on Windows.
void quitOnTerminationSignals(QCoreApplication& app, std::function<void()> quit);

}  // namespace davad
