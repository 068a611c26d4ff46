#pragma once

namespace davad::os {

// A descriptor that turns readable when the process is asked to end (SIGTERM,
// SIGINT, SIGHUP); -1 where ending works otherwise (Windows).
int terminationRequestFd();

// Empties the descriptor after a request was seen.
void takeTerminationRequests();

}  // namespace davad::os
