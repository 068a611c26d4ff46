#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/os/pipe.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <sddl.h>
// clang-format on

using davad::os::identifyPipeServer;
using davad::os::openPipeClient;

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

// Ends a server's wait for a client that never came.
void unblockServer(const std::wstring& name) {
  CloseHandle(CreateFileW((L"\\\\.\\pipe\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr));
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
    session.servedBySystem = identifyPipeServer(session.client.handle, kServiceName).system;
    CloseHandle(pipe);
  } else {
    unblockServer(name);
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

// The client end is overlapped (the socket that takes it over reads it from
// the window's thread) and lets its server identify the client, never act as it.
void clientAsksForOverlappedIdentification(lane::Check& check) {
  const Session session = talk(L"VodevUVO.Service");
  check.expect(session.client.handle != 0, "the client could not open the pipe");
  const DWORD expected = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08lx", lane::seams::lastPipeOpenFlags());
  check.expect(lane::seams::lastPipeOpenFlags() == expected,
               std::string("the pipe was opened with ") + flags);
}

// A server that keeps silent, and stops waiting for the client once told.
struct SilentServer {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::thread serving;

  std::wstring name;

  explicit SilentServer(const std::wstring& pipeName) : pipe(createServer(pipeName)), name(pipeName) {
    if (pipe != INVALID_HANDLE_VALUE)
      serving = std::thread([this] { ConnectNamedPipe(pipe, nullptr); });
  }
  ~SilentServer() {
    if (serving.joinable()) {
      unblockServer(name);
      serving.join();
    }
    if (pipe != INVALID_HANDLE_VALUE) {
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
    }
  }
};

// On the window's thread a read of an idle pipe must return at once.
void idleReadIsPendingAtOnce(lane::Check& check) {
  const std::wstring name = L"VodevUVO.Idle";
  SilentServer server(name);
  const davad::os::PipeOpen client = openPipeClient(name, 1000);
  if (!check.expect(client.handle != 0, "the client could not open the pipe"))
    return;
  const HANDLE pipe = reinterpret_cast<HANDLE>(client.handle);
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> returned{false};
  DWORD error = 0;
  std::thread reading([&] {
    char byte = 0;
    if (!ReadFile(pipe, &byte, 1, nullptr, &overlapped))
      error = GetLastError();
    returned = true;
  });
  for (int waited = 0; !returned && waited < 3000; waited += 10)
    Sleep(10);
  check.expect(returned, "a read of the idle pipe blocked its thread");
  check.expect(!returned || error == ERROR_IO_PENDING,
               "a read of the idle pipe ended with error " + std::to_string(error) + ", not pending");
  // A blocked read ends when the server lets go; a pending one is cancelled.
  if (!returned)
    DisconnectNamedPipe(server.pipe);
  reading.join();
  if (error == ERROR_IO_PENDING) {
    CancelIoEx(pipe, &overlapped);
    DWORD done = 0;
    GetOverlappedResult(pipe, &overlapped, &done, TRUE);
  }
  CloseHandle(overlapped.hEvent);
  CloseHandle(pipe);
}

// Wine runs everything as one ordinary user: the token query and the service
// manager are played by the seams.
void serverIdentityComesFromTokenOrService(lane::Check& check) {
  const DWORD self = GetCurrentProcessId();
  struct Case {
    const char* what;
    bool everyoneSystem;
    bool serviceManager;
    DWORD servicePid;
    const wchar_t* account;
    bool system;
  };
  const Case cases[] = {
      {"a server whose token is LocalSystem", true, false, 0, nullptr, true},
      {"a server of the same user", false, false, 0, nullptr, false},
      {"the LocalSystem service's own process", false, true, self, L"LocalSystem", true},
      {"the service's process, account spelled .\\localsystem", false, true, self, L".\\localsystem", true},
      {"a process other than the LocalSystem service's", false, true, self + 4, L"LocalSystem", false},
      {"the service's process under another account", false, true, self, L"NT AUTHORITY\\LocalService",
       false},
      {"a service the manager does not know", false, true, self, L"", false},
  };
  for (const Case& c : cases) {
    lane::seams::setEveryoneSystem(c.everyoneSystem);
    lane::seams::setServiceManager(c.serviceManager, c.servicePid, c.account);
    const Session session = talk(L"VodevUVO.Service");
    lane::seams::setEveryoneSystem(false);
    lane::seams::setServiceManager(false, 0, nullptr);
    if (!check.expect(session.client.handle != 0,
                      std::string(c.what) + ": the client could not open the pipe"))
      continue;
    check.expect(session.servedBySystem == c.system,
                 std::string(c.what) + (c.system ? ": refused" : ": passed as the system"));
  }
}

// A squatter that greets the moment a client comes.
struct EagerServer {
  static constexpr char kGreeting[] = "{\"event\":\"hello\",\"ready\":true}\n";
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::thread serving;

  std::wstring name;

  explicit EagerServer(const std::wstring& pipeName) : pipe(createServer(pipeName)), name(pipeName) {
    if (pipe == INVALID_HANDLE_VALUE)
      return;
    serving = std::thread([this] {
      if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
        return;
      DWORD written = 0;
      WriteFile(pipe, kGreeting, sizeof kGreeting - 1, &written, nullptr);
      // Until the client lets go.
      char buffer[16];
      while (ReadFile(pipe, buffer, sizeof buffer, &written, nullptr)) {
      }
    });
  }
  ~EagerServer() {
    if (serving.joinable()) {
      unblockServer(name);
      serving.join();
    }
    if (pipe != INVALID_HANDLE_VALUE)
      CloseHandle(pipe);
  }
};

// The client judges the server on the fresh handle, while the greeting is
// still unread in the pipe: a squatter is closed without a byte of it heard,
// the service is read from its first byte.
void squatterIsRefusedBeforeItIsHeard(lane::Check& check) {
  const std::wstring name = L"VodevUVO.Service";
  const DWORD greeting = sizeof EagerServer::kGreeting - 1;
  {
    EagerServer squatter(name);
    lane::seams::setAwaitGreeting(true);
    const davad::os::PipeOpen open = openPipeClient(name, 1000, kServiceName);
    lane::seams::setAwaitGreeting(false);
    check.expect(lane::seams::identityQueries() == 1, "the server was not identified once");
    check.expect(lane::seams::bytesUnreadAtIdentity() == greeting,
                 "when the server was identified, " + std::to_string(lane::seams::bytesUnreadAtIdentity()) +
                     " bytes were waiting unread, not the greeting");
    check.expect(open.handle == 0, "the squatter's pipe was kept");
    check.expect(open.refused && open.refused->pid == GetCurrentProcessId(),
                 "the refusal does not name the squatter's process");
    if (open.handle != 0)
      CloseHandle(reinterpret_cast<HANDLE>(open.handle));
  }
  EagerServer service(name);
  lane::seams::setEveryoneSystem(true);
  const davad::os::PipeOpen open = openPipeClient(name, 1000, kServiceName);
  lane::seams::setEveryoneSystem(false);
  if (!check.expect(open.handle != 0 && !open.refused, "the service's pipe was refused"))
    return;
  char first[64];
  DWORD read = 0;
  const bool got = transfer(reinterpret_cast<HANDLE>(open.handle), false, first, sizeof first, &read);
  check.expect(got && std::string(first, read) == EagerServer::kGreeting,
               "the service's greeting did not come whole from its first byte");
  CloseHandle(reinterpret_cast<HANDLE>(open.handle));
}

const bool registered = lane::addRows({
    {"pipe: the service and single-instance clients reach a same-user server", clientsReachTheirServers},
    {"pipe: the server may identify the client but not act as it", serverMayOnlyIdentifyTheClient},
    {"pipe: a missing pipe fails at once", missingPipeFailsAtOnce},
    {"pipe: the client opens overlapped, for identification only", clientAsksForOverlappedIdentification},
    {"pipe: a read of an idle pipe is pending at once", idleReadIsPendingAtOnce},
    {"pipe: the server's token or its service's account decides", serverIdentityComesFromTokenOrService},
    {"pipe: a squatter is refused before a byte of it is read", squatterIsRefusedBeforeItIsHeard},
});

}  // namespace
