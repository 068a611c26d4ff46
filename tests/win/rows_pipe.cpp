#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "child.h"
#include "platform/os/pipe.h"
#include "runner.h"
#include "seams.h"
#include "sid.h"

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

using lane::userSid;

// Only the current user may open the pipe, as the single instance's server
// allows; with an owner ("SY", "BA" or a SID), the descriptor names it.
std::wstring userOnlyDescriptor(const std::wstring& owner = {}) {
  return (owner.empty() ? L"" : L"O:" + owner) + L"D:P(A;;GA;;;" + userSid() + L")";
}

// A service's pipe that lets the user read and write, but not add instances.
std::wstring noNewInstancesDescriptor() {
  return L"O:SYD:P(A;;0x12018b;;;" + userSid() + L")";
}

// Ends a server's wait for a client that never came.
void unblockServer(const std::wstring& name) {
  CloseHandle(
      CreateFileW((L"\\\\.\\pipe\\" + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// An instance of the pipe `name`; an empty `descriptorText` gives it no
// descriptor of its own.
HANDLE createServer(const std::wstring& name, const std::wstring& descriptorText = userOnlyDescriptor()) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!descriptorText.empty())
    ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptorText.c_str(), SDDL_REVISION_1, &descriptor,
                                                         nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE server = CreateNamedPipeW(
      (L"\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, descriptor ? &attributes : nullptr);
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
// A transfer that does not end within 10 s is cancelled and fails.
bool transfer(HANDLE pipe, bool write, char* data, DWORD size, DWORD* done) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  bool ok = started || GetLastError() == ERROR_IO_PENDING;
  if (ok && WaitForSingleObject(overlapped.hEvent, 10000) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &overlapped);
    ok = false;
  }
  ok = GetOverlappedResult(pipe, &overlapped, done, TRUE) && ok;
  CloseHandle(overlapped.hEvent);
  return ok;
}

struct Session {
  ServerView server;
  davad::os::PipeOpen client;
  std::string reply;
  davad::os::PipeServer judged;
};

Session talk(const std::wstring& name, const std::wstring& descriptor = userOnlyDescriptor()) {
  Session session;
  const HANDLE server = createServer(name, descriptor);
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
    session.judged = identifyPipeServer(session.client.handle, kServiceName);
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
    check.expect(session.judged.verdict != davad::os::PipeVerdict::System,
                 shown + ": a server of the same user passed as the system");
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

// Told to wait a minute for a busy pipe, the client must not wait for one
// that does not exist: an answer within half of that is no wait at all.
void missingPipeFailsAtOnce(lane::Check& check) {
  constexpr DWORD kBusyWaitMs = 60000;
  const DWORD start = GetTickCount();
  const davad::os::PipeOpen open = openPipeClient(L"VodevUVO.Missing", kBusyWaitMs);
  check.expect(open.handle == 0, "a missing pipe opened");
  check.expect(open.error == ERROR_FILE_NOT_FOUND,
               "error " + std::to_string(open.error) + " for a missing pipe");
  check.expect(GetTickCount() - start < kBusyWaitMs / 2, "waited for a pipe that does not exist");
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

using davad::os::PipeVerdict;

// The service manager's answer for the service, as a row plays it.
struct Manager {
  bool on;
  DWORD state;
  DWORD pid;
  const wchar_t* account;
  lane::seams::ManagerFault fault = lane::seams::ManagerFault::None;
};

void playServiceManager(const Manager& manager) {
  lane::seams::setServiceManager(manager.on, manager.state, manager.pid, manager.account, manager.fault);
}

// A pipe's server is judged by the real owner of the pipe's descriptor and by
// the service manager, which Wine cannot make report the lane as a service.
void serverIsTheServiceProcessOnASystemPipe(lane::Check& check) {
  const DWORD self = GetCurrentProcessId();
  const std::wstring user = userSid();
  struct Case {
    const char* what;
    std::wstring owner;  // empty: the descriptor names none
    Manager manager;
    PipeVerdict verdict;
    bool serving;
    bool ownerUnreadable = false;
  };
  const Manager service{true, SERVICE_RUNNING, self, L"LocalSystem"};
  const Case cases[] = {
      {"a LocalSystem pipe of the LocalSystem service's process", L"SY", service, PipeVerdict::System, true},
      {"an Administrators pipe of the LocalSystem service's process", L"BA", service, PipeVerdict::System,
       true},
      {"the service's process, account spelled .\\localsystem",
       L"SY",
       {true, SERVICE_RUNNING, self, L".\\localsystem"},
       PipeVerdict::System,
       true},
      {"a pipe the user owns, of the service's process", user, service, PipeVerdict::ForeignOwner, true},
      {"a pipe of the user's default owner, of the service's process", L"", service,
       PipeVerdict::ForeignOwner, true},
      {"a LocalSystem pipe of another process than the service's",
       L"SY",
       {true, SERVICE_RUNNING, self + 4, L"LocalSystem"},
       PipeVerdict::NotService,
       false},
      {"a LocalSystem pipe while the service is stopped",
       L"SY",
       {true, SERVICE_STOPPED, 0, L"LocalSystem"},
       PipeVerdict::NotService,
       false},
      {"a LocalSystem pipe of the service's process while it stops",
       L"SY",
       {true, SERVICE_STOP_PENDING, self, L"LocalSystem"},
       PipeVerdict::NotService,
       false},
      {"the service's process under another account",
       L"SY",
       {true, SERVICE_RUNNING, self, L"NT AUTHORITY\\LocalService"},
       PipeVerdict::NotService,
       true},
      {"a service the manager does not know",
       L"SY",
       {true, SERVICE_RUNNING, self, L""},
       PipeVerdict::NotService,
       false},
      {"a service Wine's own manager does not know",
       L"SY",
       {false, 0, 0, nullptr},
       PipeVerdict::NotService,
       false},
      // What the system will not tell is never taken as what it would.
      {"the service's process, its configuration unreadable",
       L"SY",
       {true, SERVICE_RUNNING, self, L"LocalSystem", lane::seams::ManagerFault::QueryConfig},
       PipeVerdict::NotService,
       true},
      {"a LocalSystem pipe of the service's process, its owner unreadable", L"SY", service,
       PipeVerdict::ForeignOwner, true, true},
  };
  for (const Case& c : cases) {
    playServiceManager(c.manager);
    lane::seams::setOwnerQueryFails(c.ownerUnreadable);
    const Session session = talk(L"VodevUVO.Service", userOnlyDescriptor(c.owner));
    lane::seams::setOwnerQueryFails(false);
    lane::seams::setServiceManager(false);
    if (!check.expect(session.client.handle != 0,
                      std::string(c.what) + ": the client could not open the pipe"))
      continue;
    check.expect(session.judged.verdict == c.verdict,
                 std::string(c.what) + ": judged " +
                     std::to_string(static_cast<int>(session.judged.verdict)) + ", not " +
                     std::to_string(static_cast<int>(c.verdict)));
    check.expect(session.judged.pid == self, std::string(c.what) + ": the server's number is not the lane's");
    check.expect(session.judged.serving == c.serving,
                 std::string(c.what) + (c.serving ? ": its process not vouched for as the server"
                                                  : ": its process vouched for as the server"));
  }
}

// A server that greets the moment a client comes, on a fresh instance or on
// one it was handed.
struct EagerServer {
  static constexpr char kGreeting[] = "{\"event\":\"hello\",\"ready\":true}\n";
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::thread serving;

  std::wstring name;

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
// the service is read from its first byte, also where its pipe's DACL grants
// the user no more than reading and writing.
void squatterIsRefusedBeforeItIsHeard(lane::Check& check) {
  const DWORD self = GetCurrentProcessId();
  struct Case {
    const char* what;
    std::wstring descriptor;
    Manager manager;
    bool accepted;
  };
  const Manager service{true, SERVICE_RUNNING, self, L"LocalSystem"};
  const Case cases[] = {
      {"a squatter of the same user", userOnlyDescriptor(), {false, 0, 0, nullptr}, false},
      {"a user's pipe under the service's number", userOnlyDescriptor(userSid()), service, false},
      {"a LocalSystem pipe while the service is stopped",
       userOnlyDescriptor(L"SY"),
       {true, SERVICE_STOPPED, 0, L"LocalSystem"},
       false},
      {"a LocalSystem pipe under another number than the service's",
       userOnlyDescriptor(L"SY"),
       {true, SERVICE_RUNNING, self + 4, L"LocalSystem"},
       false},
      // What the system will not tell is never taken as what it would.
      {"the service's own instance, the service manager unreachable",
       userOnlyDescriptor(L"SY"),
       {true, SERVICE_RUNNING, self, L"LocalSystem", lane::seams::ManagerFault::OpenManager},
       false},
      {"the service's own instance, its status unreadable",
       userOnlyDescriptor(L"SY"),
       {true, SERVICE_RUNNING, self, L"LocalSystem", lane::seams::ManagerFault::QueryStatus},
       false},
      {"the service's own instance", userOnlyDescriptor(L"SY"), service, true},
      {"the service's own instance, adding instances withheld", noNewInstancesDescriptor(), service, true},
  };
  const std::wstring name = L"VodevUVO.Service";
  for (const Case& c : cases) {
    EagerServer server(name, createServer(name, c.descriptor));
    playServiceManager(c.manager);
    const davad::os::PipeOpen open = openWithGreetingUnread(check, name, c.what);
    lane::seams::setServiceManager(false);
    const HANDLE pipe = reinterpret_cast<HANDLE>(open.handle);
    if (!c.accepted) {
      check.expect(open.handle == 0, std::string(c.what) + ": its pipe was kept");
      check.expect(open.refused.has_value(), std::string(c.what) + ": not reported as refused");
    } else if (check.expect(open.handle != 0 && !open.refused,
                            std::string(c.what) + ": refused, error " + std::to_string(open.error))) {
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

// Whether LocalSystem owns the object, as the system reports it.
bool ownedByLocalSystem(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const bool system = owner && IsWellKnownSid(owner, WinLocalSystemSid);
  LocalFree(descriptor);
  return system;
}

// A program of the user adds an instance to the service's LocalSystem-owned
// pipe, hands it to another and exits. The instance reports the name's owner,
// LocalSystem, and the system still names the creator as its server; once
// Windows gives that number to a system process (played here: Wine runs
// everything as one user), only the service manager's number tells the
// squatter apart. The lane holds both the service's instance and the one
// handed to it; the service's is busy with a client, so the added one answers.
void addedInstanceHandedOnIsRefused(lane::Check& check) {
  const std::wstring name = L"VodevUVO.Service";
  const HANDLE first = createServer(name, userOnlyDescriptor(L"SY"));
  const HANDLE occupant =
      CreateFileW((L"\\\\.\\pipe\\" + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (!check.expect(first != INVALID_HANDLE_VALUE && occupant != INVALID_HANDLE_VALUE,
                    "the service's instance could not be made busy")) {
    CloseHandle(occupant);
    CloseHandle(first);
    return;
  }
  unsigned long creator = 0;
  const std::optional<unsigned long> handed = lane::runChild(
      L"hand-pipe " + std::to_wstring(GetCurrentProcessId()) + L" " + name, lane::kChildWaitMs, 0, &creator);
  if (check.expect(handed && *handed != 0, "the creator could not hand its instance over")) {
    EagerServer holder(name, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*handed)));
    check.expect(ownedByLocalSystem(holder.pipe), "the added instance does not report LocalSystem as owner");
    lane::seams::setServiceManager(true, SERVICE_RUNNING, GetCurrentProcessId(), L"LocalSystem");
    lane::seams::setReusedBySystem(creator);
    const davad::os::PipeOpen open = openWithGreetingUnread(check, name, "the added instance");
    lane::seams::setReusedBySystem(0);
    lane::seams::setServiceManager(false);
    check.expect(open.handle == 0, "the added instance was kept");
    check.expect(open.refused && open.refused->verdict == PipeVerdict::NotService,
                 "not refused as another process than the service's");
    check.expect(open.refused && open.refused->pid == creator && creator != GetCurrentProcessId(),
                 "the refusal does not give the creator's number");
    check.expect(open.refused && !open.refused->serving, "the creator's number vouched for as the server");
    if (open.handle != 0)
      CloseHandle(reinterpret_cast<HANDLE>(open.handle));
  }
  CloseHandle(occupant);
  CloseHandle(first);
}

const bool registered = lane::addRows({
    {"pipe: the service and single-instance clients reach a same-user server", clientsReachTheirServers},
    {"pipe: the server may identify the client but not act as it", serverMayOnlyIdentifyTheClient},
    {"pipe: a missing pipe fails at once", missingPipeFailsAtOnce},
    {"pipe: the client opens overlapped, for identification only", clientAsksForOverlappedIdentification},
    {"pipe: a read of an idle pipe is pending at once", idleReadIsPendingAtOnce},
    {"pipe: the pipe's owner and the service manager's process decide",
     serverIsTheServiceProcessOnASystemPipe},
    {"pipe: a squatter is refused before a byte of it is read", squatterIsRefusedBeforeItIsHeard},
    {"pipe: an instance added to the service's name and handed on is refused",
     addedInstanceHandedOnIsRefused},
});

}  // namespace

namespace lane {

// The creator's part of the hand-off row, run as a child of the lane: it adds
// an instance with no descriptor of its own.
unsigned long handPipeInstance(unsigned long holder, const std::wstring& name) {
  const HANDLE instance = createServer(name, L"");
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
