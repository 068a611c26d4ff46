#include "platform/os/process.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

namespace davad::os {

JobHandle createKillOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job)
    return 0;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    CloseHandle(job);
    return 0;
  }
  return reinterpret_cast<JobHandle>(job);
}

bool addToJob(JobHandle job, std::int64_t pid) {
  if (job == 0)
    return false;
  HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process)
    return false;
  const bool added = AssignProcessToJobObject(reinterpret_cast<HANDLE>(job), process) != FALSE;
  CloseHandle(process);
  return added;
}

void closeJob(JobHandle job) {
  if (job != 0)
    CloseHandle(reinterpret_cast<HANDLE>(job));
}

bool ownsIpv4Listener(std::int64_t pid, int port) {
  DWORD size = 16384;
  std::vector<unsigned char> buffer(size);
  for (int call = 0; call < 4; ++call) {
    const DWORD result =
        GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    if (result == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(size);
      continue;
    }
    if (result != NO_ERROR)
      return false;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      if (row.dwOwningPid == static_cast<DWORD>(pid) &&
          ntohs(static_cast<u_short>(row.dwLocalPort)) == static_cast<u_short>(port))
        return true;
    }
    return false;
  }
  return false;
}

void dieWithParent(std::int64_t) {
  // The kill-on-close job already ties the cores to the client here.
}

const char* executableSuffix() {
  return ".exe";
}

}  // namespace davad::os
