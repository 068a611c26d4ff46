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

}  // namespace davad::os
