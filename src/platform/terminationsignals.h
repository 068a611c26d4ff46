#pragma once

class QCoreApplication;

namespace davad {

// Quits `app` through its event loop when the system asks the process to end,
// so the usual shut-down runs. Nothing to do on Windows.
void quitOnTerminationSignals(QCoreApplication& app);

}  // namespace davad
