#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/simcontrol.h"

namespace davad::os::sim {

namespace {

std::string flagName(std::string_view name) {
  return std::string(kFlags) + '/' + std::string(name);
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
  return hasFile(flagName(name));
}

std::uint32_t systemUid() {
  return readNumber(kSystemUid).value_or(0);
}

void setSystemUid(std::uint32_t uid) {
  writeNumber(kSystemUid, uid);
}

void setFlag(std::string_view name, bool on) {
  if (on)
    replaceFile(flagName(name), {});
  else
    removeFile(flagName(name));
}

}  // namespace davad::os::sim
