#include <string>
#include <thread>

#include "platform/os/pipe.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <sddl.h>
// clang-format on

using davad::os::openPipeClient;
using davad::os::pipeServerIsSystem;

namespace {

constexpr wchar_t kServiceName[] = L"VodevUVOService";

// What the server end saw of its client.
struct ServerView {
  std::string received;
  bool impersonated = false;
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
};

// Only the current user may open the pipe, as the single instance's server allows.
std::wstring userOnlyDescriptor() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  alignas(TOKEN_USER) unsigned char buffer[512];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  wchar_t* sid = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
  const std::wstring descriptor = L"D:P(A;;GA;;;" + std::wstring(sid ? sid : L"") + L")";
  LocalFree(sid);
  return descriptor;
}

HANDLE createServer(const std::wstring& name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(userOnlyDescriptor().c_str(), SDDL_REVISION_1,
                                                       &descriptor, nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE server =
      CreateNamedPipeW((L"\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX,
                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, &attributes);
  LocalFree(descriptor);
  return server;
}

void serve(HANDLE server, ServerView* view) {
  if (!ConnectNamedPipe(server, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
    return;
  char buffer[64];
  DWORD read = 0;
  if (ReadFile(server, buffer, sizeof buffer, &read, nullptr))
    view->received.assign(buffer, read);
  if (ImpersonateNamedPipeClient(server)) {
    view->impersonated = true;
    HANDLE token = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
      DWORD size = 0;
      GetTokenInformation(token, TokenImpersonationLevel, &view->level, sizeof view->level, &size);
      CloseHandle(token);
    }
    RevertToSelf();
  }
  DWORD written = 0;
  WriteFile(server, "ok\n", 3, &written, nullptr);
  FlushFileBuffers(server);
}

// The client handle is overlapped, as the socket that takes it over expects.
bool transfer(HANDLE pipe, bool write, char* data, DWORD size, DWORD* done) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  const bool ok =
      (started || GetLastError() == ERROR_IO_PENDING) && GetOverlappedResult(pipe, &overlapped, done, TRUE);
  CloseHandle(overlapped.hEvent);
  return ok;
}

struct Session {
  ServerView server;
  davad::os::PipeOpen client;
  std::string reply;
  bool servedBySystem = true;
};

Session talk(const std::wstring& name) {
  Session session;
  const HANDLE server = createServer(name);
  if (server == INVALID_HANDLE_VALUE)
    return session;
  std::thread serving(serve, server, &session.server);
  session.client = openPipeClient(name, 1000);
  if (session.client.handle != 0) {
    const HANDLE pipe = reinterpret_cast<HANDLE>(session.client.handle);
    char hello[] = "hello\n";
    DWORD done = 0;
    transfer(pipe, true, hello, 6, &done);
    char reply[16];
    if (transfer(pipe, false, reply, sizeof reply, &done))
      session.reply.assign(reply, done);
    session.servedBySystem = pipeServerIsSystem(session.client.handle, kServiceName);
    CloseHandle(pipe);
  } else {
    // Unblock the server waiting for a client that never came.
    CloseHandle(CreateFileW((L"\\\\.\\pipe\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  }
  serving.join();
  CloseHandle(server);
  return session;
}

void clientsReachTheirServers(lane::Check& check) {
  const std::wstring names[] = {L"VodevUVO.Service", L"VodevUVO.Gui.0123456789abcdef0123456789abcdef"};
  for (const std::wstring& name : names) {
    const Session session = talk(name);
    const std::string shown = lane::narrow(name);
    if (!check.expect(session.client.handle != 0, shown + ": the client could not open it, error " +
                                                      std::to_string(session.client.error)))
      continue;
    check.expect(session.server.received == "hello\n", shown + ": the server did not get what was written");
    check.expect(session.reply == "ok\n", shown + ": the client did not get the answer");
    check.expect(!session.servedBySystem, shown + ": a server of the same user passed as the system");
  }
}

void serverMayOnlyIdentifyTheClient(lane::Check& check) {
  const Session session = talk(L"VodevUVO.Service");
  if (!check.expect(session.client.handle != 0, "the client could not open the pipe"))
    return;
  if (session.server.impersonated && session.server.level == SecurityIdentification)
    return;
  if (lane::underWine()) {
    check.skip("Wine hands a pipe server the client's token at level " +
               std::to_string(session.server.level) + " whatever the client asked for");
    return;
  }
  check.expect(false, "the server got the client's token at level " + std::to_string(session.server.level));
}

void missingPipeFailsAtOnce(lane::Check& check) {
  const DWORD start = GetTickCount();
  const davad::os::PipeOpen open = openPipeClient(L"VodevUVO.Missing", 1000);
  check.expect(open.handle == 0, "a missing pipe opened");
  check.expect(open.error == ERROR_FILE_NOT_FOUND,
               "error " + std::to_string(open.error) + " for a missing pipe");
  check.expect(GetTickCount() - start < 900, "waited for a pipe that does not exist");
}

const bool registered = lane::addRows({
    {"pipe: the service and single-instance clients reach a same-user server", clientsReachTheirServers},
    {"pipe: the server may identify the client but not act as it", serverMayOnlyIdentifyTheClient},
    {"pipe: a missing pipe fails at once", missingPipeFailsAtOnce},
});

}  // namespace
