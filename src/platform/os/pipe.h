#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace davad::os {

// How the server of a connected local socket was judged.
enum class PipeVerdict {
  System,        // the system's own service serves it: trusted
  Unidentified,  // the system named no server process
  ForeignOwner,  // the pipe is owned by neither LocalSystem nor the Administrators group
  NotService,    // its server is not the process of the service running as the system
};

// The process serving a connected local socket.
struct PipeServer {
  // The number the system gives for the server: on Windows the creator of
  // the pipe instance, which may have handed it on and exited. 0 when the
  // system would not say.
  std::uint32_t pid = 0;
  PipeVerdict verdict = PipeVerdict::Unidentified;
  // `pid` is known to serve the pipe now: the service manager reports it as
  // the service's running process, and a live process keeps its number.
  bool serving = false;
};

// Who serves the connected local socket `pipe` (a named pipe handle on
// Windows, a socket descriptor elsewhere). On Windows the pipe object must be
// owned by LocalSystem or the Administrators group, and its server must be
// the process the service manager reports for the running service
// `serviceName`, configured to run as LocalSystem. Elsewhere the peer must
// run as the stand-in's system user. Anything unclear is not trusted.
PipeServer identifyPipeServer(std::intptr_t pipe, const std::wstring& serviceName);

struct PipeOpen {
  std::intptr_t handle = 0;  // 0 when it could not be opened or was refused
  std::uint32_t error = 0;   // the system's error code when it could not be opened
  // The server, when it was not trusted.
  std::optional<PipeServer> refused;
};

// Opens the client end of the local socket `name` (Windows: the pipe
// "\\.\pipe\<name>" for overlapped reading and writing with only the rights
// the client uses, whose server may learn who the client is but can never act
// as the client; elsewhere: the socket file `name`, non-blocking). Waits at
// most `busyWaitMs` while every instance of the pipe is busy. With a
// `systemService`, the server is identified on the fresh handle before a byte
// of it is read, and closed when it is not trusted: a squatter is never heard.
PipeOpen openPipeClient(const std::wstring& name, std::uint32_t busyWaitMs,
                        const std::wstring& systemService = {});

}  // namespace davad::os
