#include "platform/os/service.h"

#include <sys/wait.h>

#include <vector>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/posix/spawn_p.h"
#include "platform/os/posix/utf8_p.h"
#include "platform/os/simcontrol.h"

// The stand-in: elevation is the "elevated" flag, services are marker files,
// and the "elevated" start runs the program as it is. The flag "uac-decline"
// declines the prompt; "no-process-handle" lets the program run to its end
// and hands back no handle, as Windows may do.
namespace davad::os {

namespace {

constexpr std::uint32_t kErrorCancelled = 1223;

std::string serviceMarker(std::string_view name) {
  return std::string(sim::kServices) + '/' + std::string(name);
}

// A child is reaped once only: after that its pid may belong to another process.
struct Child {
  pid_t pid = 0;
  bool reaped = false;
};

}  // namespace

bool processIsElevated() {
  return sim::flag("elevated");
}

bool serviceExists(const std::wstring& name) {
  return sim::hasFile(serviceMarker(utf8::fromWide(name)));
}

ElevatedStart startElevated(const std::wstring& file, const std::wstring& parameters) {
  if (sim::flag("uac-decline"))
    return {false, kErrorCancelled, 0};
  pid_t pid = 0;
  if (const int error = posix::spawnWithWords({utf8::fromWide(file)}, parameters, &pid); error != 0)
    return {false, static_cast<std::uint32_t>(error), 0};
  if (sim::flag("no-process-handle")) {
    waitpid(pid, nullptr, 0);
    return {true, 0, 0};
  }
  return {true, 0, reinterpret_cast<ProcessHandle>(new Child{pid})};
}

ProcessExit pollExit(ProcessHandle process) {
  auto* child = reinterpret_cast<Child*>(process);
  if (child->reaped)
    return {true, std::nullopt};
  int status = 0;
  const pid_t result = waitpid(child->pid, &status, WNOHANG);
  if (result == 0)
    return {};
  child->reaped = true;
  if (result < 0 || !WIFEXITED(status))
    return {true, std::nullopt};
  return {true, static_cast<std::uint32_t>(WEXITSTATUS(status))};
}

void closeProcess(ProcessHandle process) {
  auto* child = reinterpret_cast<Child*>(process);
  if (!child)
    return;
  // One that still runs is left to end on its own, as on Windows.
  if (!child->reaped)
    waitpid(child->pid, nullptr, WNOHANG);
  delete child;
}

void sim::setServiceInstalled(std::string_view name, bool installed) {
  if (installed)
    replaceFile(serviceMarker(name), {});
  else
    removeFile(serviceMarker(name));
}

}  // namespace davad::os
