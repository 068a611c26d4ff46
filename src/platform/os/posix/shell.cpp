#include "platform/os/shell.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <string>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/simcontrol.h"

// The stand-in records each request in the root's "shell.log", one line each.
namespace davad::os {

namespace {

void record(const std::string& line) {
  sim::appendToFile(sim::kShellLog, line + '\n');
}

}  // namespace

void restrictLibrarySearch() {
  record("restrict-library-search");
}

std::optional<std::vector<std::wstring>> commandLineArguments() {
  // Nothing to split here: argv is the command line.
  return std::nullopt;
}

void trimWorkingSet() {
  record("trim-working-set");
#ifdef __GLIBC__
  // The nearest thing here: freed heap pages go back to the system.
  malloc_trim(0);
#endif
}

void setDarkTitleBar(std::uintptr_t window, std::uint32_t rgb) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  record(std::string("dark-title-bar ") + (window != 0 ? "window " : "none ") + colour);
}

std::vector<std::string> sim::shellRequests() {
  return readLines(kShellLog);
}

void sim::clearShellRequests() {
  removeFile(kShellLog);
}

}  // namespace davad::os
