// Says whether Windows names the owner of a listening socket: listens on a
// free loopback port and looks for itself in the TCP table the client's core
// runner reads. Exit 0 when it finds itself, 1 when the owner is missing.
// Winsock before windows.h, which would bring in the old one.
#include <winsock2.h>

#include <iphlpapi.h>
#include <windows.h>

#include <vector>

int main() {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
    return 2;
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 2;
  DWORD size = 65536;
  std::vector<unsigned char> buffer(size);
  if (GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0) != NO_ERROR)
    return 2;
  const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    if (static_cast<u_short>(table->table[i].dwLocalPort) == address.sin_port)
      return table->table[i].dwOwningPid == GetCurrentProcessId() ? 0 : 1;
  }
  return 1;
}
