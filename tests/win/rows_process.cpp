#include <string>

#include "child.h"
#include "platform/os/process.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

PROCESS_INFORMATION startWaitingChild() {
  SetEnvironmentVariableW(lane::kChildVariable, L"wait");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + lane::ownPath() + L"\"";
  if (!CreateProcessW(lane::ownPath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    process = {};
  SetEnvironmentVariableW(lane::kChildVariable, nullptr);
  return process;
}

void jobEndsItsMembers(lane::Check& check) {
  const PROCESS_INFORMATION child = startWaitingChild();
  if (!check.expect(child.hProcess != nullptr, "the child did not start"))
    return;
  const auto job = davad::os::createKillOnCloseJob();
  check.expect(job != 0, "no job");
  check.expect(davad::os::addToJob(job, child.dwProcessId), "the child could not join the job");
  check.expect(!davad::os::addToJob(0, child.dwProcessId), "joined no job at all");
  davad::os::closeJob(job);
  const bool ended = WaitForSingleObject(child.hProcess, lane::kChildWaitMs) == WAIT_OBJECT_0;
  check.expect(ended, "the child outlived its job");
  if (!ended)
    TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

void listenerBelongsToItsProcess(lane::Check& check) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (!check.expect(bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                        listen(listener, 1) == 0 &&
                        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0,
                    "no listener"))
    return;
  const int port = ntohs(address.sin_port);
  const auto self = static_cast<std::int64_t>(GetCurrentProcessId());
  if (!davad::os::ownsIpv4Listener(self, port)) {
    closesocket(listener);
    WSACleanup();
    if (lane::underWine())
      check.skip("Wine lists TCP listeners without their owning process");
    else
      check.expect(false, "its own listener on " + std::to_string(port) + " not seen");
    return;
  }
  check.expect(!davad::os::ownsIpv4Listener(self, port == 65535 ? 1 : port + 1), "a listener on a free port");
  check.expect(!davad::os::ownsIpv4Listener(self + 4, port), "another process owns this listener");
  closesocket(listener);
  check.expect(!davad::os::ownsIpv4Listener(self, port), "a closed listener still counts");
  WSACleanup();
}

const bool registered = lane::addRows({
    {"process: closing the job ends its members", jobEndsItsMembers},
    {"process: an IPv4 listener belongs to its own process only", listenerBelongsToItsProcess},
});

}  // namespace
