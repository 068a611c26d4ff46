#include <string>

#include "platform/os/service.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

// The lane's service manager opens only for what a standard user gets from
// Windows, so a client that asks for more fails here as it would there.
namespace {

constexpr wchar_t kServiceName[] = L"VodevUVOService";

struct Rights {
  const char* what;
  DWORD access;
  bool granted;
};

std::string outcome(const Rights& rights, bool opened) {
  return std::string(rights.what) +
         (opened ? ": granted" : ": refused, error " + std::to_string(GetLastError()));
}

void managerGrantsAStandardUsersRights(lane::Check& check) {
  const Rights cases[] = {
      {"connect", SC_MANAGER_CONNECT, true},
      {"connect and enumerate", SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE, true},
      {"create a service", SC_MANAGER_CREATE_SERVICE, false},
      {"lock the database", SC_MANAGER_LOCK, false},
      {"read the descriptor", READ_CONTROL, false},
      {"every right", SC_MANAGER_ALL_ACCESS, false},
      {"generic all", GENERIC_ALL, false},
      {"generic write", GENERIC_WRITE, false},
      {"generic execute", GENERIC_EXECUTE, false},
  };
  lane::seams::setServiceManager(true, SERVICE_RUNNING, GetCurrentProcessId(), L"LocalSystem");
  for (const Rights& c : cases) {
    SetLastError(0);
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, c.access);
    check.expect(manager ? c.granted : !c.granted && GetLastError() == ERROR_ACCESS_DENIED,
                 outcome(c, manager != nullptr));
    if (manager)
      CloseServiceHandle(manager);
  }
  lane::seams::setServiceManager(false);
}

void serviceGrantsAStandardUsersRights(lane::Check& check) {
  const Rights cases[] = {
      {"query the configuration and status", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS, true},
      {"interrogate", SERVICE_INTERROGATE, true},
      {"read the descriptor", READ_CONTROL, true},
      {"start", SERVICE_START, false},
      {"stop", SERVICE_STOP, false},
      {"change the configuration", SERVICE_CHANGE_CONFIG, false},
      {"change the descriptor", WRITE_DAC, false},
      {"every right", SERVICE_ALL_ACCESS, false},
      {"generic all", GENERIC_ALL, false},
      {"generic execute", GENERIC_EXECUTE, false},
  };
  lane::seams::setServiceManager(true, SERVICE_RUNNING, GetCurrentProcessId(), L"LocalSystem");
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  for (const Rights& c : cases) {
    SetLastError(0);
    const SC_HANDLE service = OpenServiceW(manager, kServiceName, c.access);
    check.expect(service ? c.granted : !c.granted && GetLastError() == ERROR_ACCESS_DENIED,
                 outcome(c, service != nullptr));
    if (service)
      CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  lane::seams::setServiceManager(false);
}

// The client looks for its service with no more than a standard user's rights.
void serviceIsFoundWithAStandardUsersRights(lane::Check& check) {
  using lane::seams::ManagerFault;
  struct Case {
    const char* what;
    const wchar_t* account;  // empty: the manager does not know the service
    ManagerFault fault;
    bool found;
  };
  const Case cases[] = {
      {"an installed service", L"LocalSystem", ManagerFault::None, true},
      {"no such service", L"", ManagerFault::None, false},
      {"the service manager unreachable", L"LocalSystem", ManagerFault::OpenManager, false},
  };
  for (const Case& c : cases) {
    lane::seams::setServiceManager(true, SERVICE_RUNNING, GetCurrentProcessId(), c.account, c.fault);
    const bool found = davad::os::serviceExists(kServiceName);
    lane::seams::setServiceManager(false);
    check.expect(found == c.found, std::string(c.what) + (found ? ": found" : ": not found"));
  }
}

const bool registered = lane::addRows({
    {"service manager: the manager opens for a standard user's rights alone",
     managerGrantsAStandardUsersRights},
    {"service manager: the service opens for a standard user's rights alone",
     serviceGrantsAStandardUsersRights},
    {"service manager: the client finds its service as a standard user",
     serviceIsFoundWithAStandardUsersRights},
});

}  // namespace
