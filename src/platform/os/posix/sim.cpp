#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/simcontrol.h"

namespace davad::os::sim {

namespace {

std::string flagPath(std::string_view name) {
  return root() + "/flags/" + std::string(name);
}

void makeFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
}

}  // namespace

std::string root() {
  if (const char* env = std::getenv("DAVAD_SIM_ROOT"); env && *env)
    return env;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp && *tmp) ? tmp : "/tmp";
  return base + "/davad-sim-" + std::to_string(getuid());
}

bool flag(std::string_view name) {
  struct stat info {};
  return stat(flagPath(name).c_str(), &info) == 0;
}

void setFlag(std::string_view name, bool on) {
  const std::string path = flagPath(name);
  if (!on) {
    std::remove(path.c_str());
    return;
  }
  makeFolder(root());
  makeFolder(root() + "/flags");
  if (FILE* file = std::fopen(path.c_str(), "w"))
    std::fclose(file);
}

}  // namespace davad::os::sim
