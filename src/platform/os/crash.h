#pragma once

namespace davad::os {

using CrashRestore = void (*)();

// Installs the last-chance handler for a crash (Windows: the unhandled-exception
// filter; elsewhere: SIGSEGV, SIGBUS, SIGILL and SIGFPE). It calls `restore` on
// the crashing thread and then lets the usual crash handling go on.
void installCrashFilter(CrashRestore restore);

}  // namespace davad::os
