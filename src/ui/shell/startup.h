#pragma once

namespace davad::ui {

// The program: decides from the command line and the running instance
// whether this process prints its version or usage, restores the system
// proxy, hands its request to the running instance, or becomes it. Returns
// the exit code: the event loop's result for the running instance, 1 when
// the data folder or the view state's folder cannot be used, else 0.
int qMain(int argc, char** argv);

}  // namespace davad::ui
