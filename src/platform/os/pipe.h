#pragma once

#include <cstdint>
#include <string>

namespace davad::os {

// True when the process serving the connected local socket `pipe` (a named
// pipe handle on Windows, a socket descriptor elsewhere) runs as the system
// account. When the server's own token cannot be read on Windows, the service
// `serviceName` vouches for it if its process is the server and it is
// configured to run as LocalSystem. False whenever the identity is unclear.
bool pipeServerIsSystem(std::intptr_t pipe, const std::wstring& serviceName);

struct PipeOpen {
  std::intptr_t handle = 0;  // 0 when it could not be opened
  std::uint32_t error = 0;   // the system's error code then
};

// Windows only (elsewhere the local socket connects itself): opens the client
// end of the pipe "\\.\pipe\<name>" for overlapped reading and writing. Its
// server may learn who the client is but can never act as the client. Waits
// at most `busyWaitMs` while every instance of the pipe is busy.
PipeOpen openPipeClient(const std::wstring& name, std::uint32_t busyWaitMs);

}  // namespace davad::os
