#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "child.h"
#include "platform/os/pipe.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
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

// Wine runs everything as one ordinary user: the pipe's owner, the token
// query and the service manager are played by the seams.
void serverIdentityComesFromOwnerAndTokenOrService(lane::Check& check) {
  using Owner = lane::seams::Owner;
  const DWORD self = GetCurrentProcessId();
  struct Case {
    const char* what;
    Owner owner;
    bool everyoneSystem;
    bool serviceManager;
    DWORD servicePid;
    const wchar_t* account;
    bool system;
  };
  const Case cases[] = {
      {"a LocalSystem pipe whose server's token is LocalSystem", Owner::LocalSystem, true, false, 0, nullptr,
       true},
      {"an Administrators pipe whose server's token is LocalSystem", Owner::Administrators, true, false, 0,
       nullptr, true},
      {"a user's pipe whose server's token is LocalSystem", Owner::Real, true, false, 0, nullptr, false},
      {"a pipe of unknown owner whose server's token is LocalSystem", Owner::Unreadable, true, false, 0,
       nullptr, false},
      {"a LocalSystem pipe served by the same user", Owner::LocalSystem, false, false, 0, nullptr, false},
      {"a LocalSystem pipe of the LocalSystem service's own process", Owner::LocalSystem, false, true, self,
       L"LocalSystem", true},
      {"a user's pipe of the LocalSystem service's own process", Owner::Real, false, true, self,
       L"LocalSystem", false},
      {"the service's process, account spelled .\\localsystem", Owner::LocalSystem, false, true, self,
       L".\\localsystem", true},
      {"a process other than the LocalSystem service's", Owner::LocalSystem, false, true, self + 4,
       L"LocalSystem", false},
      {"the service's process under another account", Owner::LocalSystem, false, true, self,
       L"NT AUTHORITY\\LocalService", false},
      {"a service the manager does not know", Owner::LocalSystem, false, true, self, L"", false},
  };
  for (const Case& c : cases) {
    lane::seams::setObjectOwner(c.owner);
    lane::seams::setEveryoneSystem(c.everyoneSystem);
    lane::seams::setServiceManager(c.serviceManager, c.servicePid, c.account);
    const Session session = talk(L"VodevUVO.Service");
    lane::seams::setObjectOwner(Owner::Real);
    lane::seams::setEveryoneSystem(false);
    lane::seams::setServiceManager(false, 0, nullptr);
    if (!check.expect(session.client.handle != 0,
                      std::string(c.what) + ": the client could not open the pipe"))
      continue;
    check.expect(session.servedBySystem == c.system,
                 std::string(c.what) + (c.system ? ": refused" : ": passed as the system"));
  }
}

// A server that greets the moment a client comes, on a fresh instance or on
// one it was handed.
struct EagerServer {
  static constexpr char kGreeting[] = "{\"event\":\"hello\",\"ready\":true}\n";
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::thread serving;

  std::wstring name;

  explicit EagerServer(const std::wstring& pipeName) : EagerServer(pipeName, createServer(pipeName)) {}
  EagerServer(const std::wstring& pipeName, HANDLE held) : pipe(held), name(pipeName) {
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

// Opens `name` as the service's client once its server's greeting waits in
// the pipe, and checks that both questions about the server were asked once,
// each with the whole greeting still unread.
davad::os::PipeOpen openWithGreetingUnread(lane::Check& check, const std::wstring& name,
                                           const std::string& what) {
  const DWORD greeting = sizeof EagerServer::kGreeting - 1;
  lane::seams::setAwaitGreeting(true);
  const davad::os::PipeOpen open = openPipeClient(name, 1000, kServiceName);
  lane::seams::setAwaitGreeting(false);
  check.expect(lane::seams::identityQueries() == 1, what + ": the server's process was not asked for once");
  check.expect(lane::seams::ownerQueries() == 1, what + ": the pipe's owner was not asked for once");
  check.expect(
      lane::seams::bytesUnreadAtIdentity() == greeting && lane::seams::bytesUnreadAtOwnerQuery() == greeting,
      what + ": when the server was judged, " + std::to_string(lane::seams::bytesUnreadAtIdentity()) +
          " and " + std::to_string(lane::seams::bytesUnreadAtOwnerQuery()) +
          " bytes were waiting unread, not the greeting");
  return open;
}

// The client judges the server on the fresh handle, while the greeting is
// still unread in the pipe: a squatter is closed without a byte of it heard,
// the service is read from its first byte.
void squatterIsRefusedBeforeItIsHeard(lane::Check& check) {
  using Owner = lane::seams::Owner;
  struct Case {
    const char* what;
    Owner owner;
    bool everyoneSystem;
    bool accepted;
  };
  const Case cases[] = {
      {"a squatter of the same user", Owner::Real, false, false},
      {"a system process on a user's pipe", Owner::Real, true, false},
      {"a system process on a pipe of unknown owner", Owner::Unreadable, true, false},
      {"the service on its LocalSystem pipe", Owner::LocalSystem, true, true},
  };
  const std::wstring name = L"VodevUVO.Service";
  for (const Case& c : cases) {
    EagerServer server(name);
    lane::seams::setObjectOwner(c.owner);
    lane::seams::setEveryoneSystem(c.everyoneSystem);
    const davad::os::PipeOpen open = openWithGreetingUnread(check, name, c.what);
    lane::seams::setObjectOwner(Owner::Real);
    lane::seams::setEveryoneSystem(false);
    const HANDLE pipe = reinterpret_cast<HANDLE>(open.handle);
    if (!c.accepted) {
      check.expect(open.handle == 0, std::string(c.what) + ": its pipe was kept");
      check.expect(open.refused && open.refused->pid == GetCurrentProcessId(),
                   std::string(c.what) + ": the refusal does not name its process");
    } else if (check.expect(open.handle != 0 && !open.refused, std::string(c.what) + ": refused")) {
      char first[64];
      DWORD read = 0;
      const bool got = transfer(pipe, false, first, sizeof first, &read);
      check.expect(got && std::string(first, read) == EagerServer::kGreeting,
                   std::string(c.what) + ": the greeting did not come whole from its first byte");
    }
    if (open.handle != 0)
      CloseHandle(pipe);
  }
}

// What a program of the user leaves as an object's owner: neither LocalSystem
// nor the Administrators group (Wine names the user's primary group).
bool ownedByUser(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const bool user = owner && !IsWellKnownSid(owner, WinLocalSystemSid) &&
                    !IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
  LocalFree(descriptor);
  return user;
}

// A program of the user creates the instance, hands it to another and exits:
// the system still names the creator as the server. Once Windows gives that
// number to a system process (played here by the service manager, which says
// the LocalSystem service runs under it) only the pipe's owner, the user,
// tells the squatter apart.
void handedOnInstanceIsJudgedByItsOwner(lane::Check& check) {
  const std::wstring name = L"VodevUVO.Service";
  unsigned long creator = 0;
  const std::optional<unsigned long> handed = lane::runChild(
      L"hand-pipe " + std::to_wstring(GetCurrentProcessId()) + L" " + name, 10000, 0, &creator);
  if (!check.expect(handed && *handed != 0, "the creator could not hand its instance over"))
    return;
  EagerServer holder(name, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*handed)));
  check.expect(ownedByUser(holder.pipe), "the handed instance is not owned by the user");
  lane::seams::setServiceManager(true, creator, L"LocalSystem");
  const davad::os::PipeOpen open = openWithGreetingUnread(check, name, "the handed instance");
  lane::seams::setServiceManager(false, 0, nullptr);
  check.expect(open.handle == 0, "the handed instance was kept");
  check.expect(open.refused && open.refused->pid == creator && creator != GetCurrentProcessId(),
               "the refusal does not name the creator's number");
  if (open.handle != 0)
    CloseHandle(reinterpret_cast<HANDLE>(open.handle));
}

const bool registered = lane::addRows({
    {"pipe: the service and single-instance clients reach a same-user server", clientsReachTheirServers},
    {"pipe: the server may identify the client but not act as it", serverMayOnlyIdentifyTheClient},
    {"pipe: a missing pipe fails at once", missingPipeFailsAtOnce},
    {"pipe: the client opens overlapped, for identification only", clientAsksForOverlappedIdentification},
    {"pipe: a read of an idle pipe is pending at once", idleReadIsPendingAtOnce},
    {"pipe: the pipe's owner, then the server's token or its service's account decides",
     serverIdentityComesFromOwnerAndTokenOrService},
    {"pipe: a squatter is refused before a byte of it is read", squatterIsRefusedBeforeItIsHeard},
    {"pipe: an instance handed on by its creator is judged by its owner", handedOnInstanceIsJudgedByItsOwner},
});

}  // namespace

namespace lane {

// The creator's part of the hand-off row, run as a child of the lane.
unsigned long handPipeInstance(unsigned long holder, const std::wstring& name) {
  const HANDLE instance = createServer(name);
  const HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, holder);
  HANDLE handed = nullptr;
  const bool ok = instance != INVALID_HANDLE_VALUE && process &&
                  DuplicateHandle(GetCurrentProcess(), instance, process, &handed, 0, FALSE,
                                  DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
  if (process)
    CloseHandle(process);
  return ok ? static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handed)) : 0;
}

}  // namespace lane
