#include "platform/os/shell.h"

#include <sys/mman.h>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/os/simcontrol.h"

// The stand-in records each request in the root's "shell.log", one line each.
namespace davad::os {

namespace {

std::string shellLogPath() {
  return sim::root() + "/shell.log";
}

void record(const std::string& line) {
  mkdir(sim::root().c_str(), 0700);
  std::ofstream log(shellLogPath(), std::ios::app);
  log << line << '\n';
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
  // Freed heap pages go back to the system.
  malloc_trim(0);
#endif
#ifdef MADV_PAGEOUT
  // Then, as the system itself does under memory pressure, every mapping's
  // pages leave the resident set: the libraries' code and data come back from
  // their files when touched again, the rest from swap where there is one.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    unsigned long start = 0;
    unsigned long end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2 && end > start)
      madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
  }
#endif
}

void setDarkTitleBar(std::uintptr_t window, std::uint32_t rgb) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  record(std::string("dark-title-bar ") + (window != 0 ? "window " : "none ") + colour);
}

std::vector<std::string> sim::shellRequests() {
  std::vector<std::string> lines;
  std::ifstream log(shellLogPath());
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  return lines;
}

void sim::clearShellRequests() {
  std::remove(shellLogPath().c_str());
}

}  // namespace davad::os
