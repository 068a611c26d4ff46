#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace davad::os {

// The process serving a connected local socket.
struct PipeServer {
  std::uint32_t pid = 0;  // 0 when the system would not say
  bool system = false;    // it runs as the system account
};

// Who serves the connected local socket `pipe` (a named pipe handle on
// Windows, a socket descriptor elsewhere). On Windows the pipe object must be
// owned by LocalSystem or the Administrators group, and its server process
// must run as LocalSystem; when that process's token cannot be read, the
// service `serviceName` vouches for it if its process is the server and it is
// configured to run as LocalSystem. `system` is false whenever the identity
// is unclear.
PipeServer identifyPipeServer(std::intptr_t pipe, const std::wstring& serviceName);

struct PipeOpen {
  std::intptr_t handle = 0;  // 0 when it could not be opened or was refused
  std::uint32_t error = 0;   // the system's error code when it could not be opened
  // The server, when it was refused for not running as the system.
  std::optional<PipeServer> refused;
};

// Opens the client end of the local socket `name` (Windows: the pipe
// "\\.\pipe\<name>" for overlapped reading and writing, whose server may
// learn who the client is but can never act as the client; elsewhere: the
// socket file `name`, non-blocking). Waits at most `busyWaitMs` while every
// instance of the pipe is busy. With a `systemService`, the server is
// identified on the fresh handle before a byte of it is read, and closed when
// it does not run as the system: a squatter is never heard.
PipeOpen openPipeClient(const std::wstring& name, std::uint32_t busyWaitMs,
                        const std::wstring& systemService = {});

}  // namespace davad::os
