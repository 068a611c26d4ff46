#include "platform/os/pipe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/posix/utf8_p.h"
#include "platform/os/sim.h"

namespace davad::os {

// The stand-in has no service manager: the peer's user plays the service's
// identity, and its number, that of the socket's creator, is never vouched for.
PipeServer identifyPipeServer(std::intptr_t pipe, const std::wstring&) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(pipe), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials || credentials.pid <= 0)
    return {};
  const auto pid = static_cast<std::uint32_t>(credentials.pid);
  return {pid, credentials.uid == sim::systemUid() ? PipeVerdict::System : PipeVerdict::NotService, false};
}

// The stand-in never waits: a local socket whose backlog is full counts as busy.
PipeOpen openPipeClient(const std::wstring& name, std::uint32_t, const std::wstring& systemService) {
  const std::string path = utf8::fromWide(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path)
    return {0, static_cast<std::uint32_t>(ENAMETOOLONG), std::nullopt};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return {0, static_cast<std::uint32_t>(errno), std::nullopt};
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    return {0, static_cast<std::uint32_t>(error), std::nullopt};
  }
  if (!systemService.empty()) {
    const PipeServer server = identifyPipeServer(fd, systemService);
    if (server.verdict != PipeVerdict::System) {
      close(fd);
      return {0, 0, server};
    }
  }
  return {fd, 0, std::nullopt};
}

}  // namespace davad::os
