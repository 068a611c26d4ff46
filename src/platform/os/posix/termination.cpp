#include "platform/os/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace davad::os {

namespace {

int g_pipe[2] = {-1, -1};

// Only an async-signal-safe write here; the event loop does the rest.
void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

bool openPipe() {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP})
    sigaction(number, &action, nullptr);
  return true;
}

}  // namespace

int terminationRequestFd() {
  static const bool open = openPipe();
  return open ? g_pipe[0] : -1;
}

void takeTerminationRequests() {
  char buffer[64];
  while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace davad::os
