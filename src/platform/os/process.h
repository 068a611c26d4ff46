#pragma once

#include <cstdint>

namespace davad::os {

// Handle of a group of processes that are all killed when it is closed, and
// when the client itself ends, even by a crash. 0 means "no job".
using JobHandle = std::uintptr_t;

JobHandle createKillOnCloseJob();
// Adds a running process to the job; false when it could not be added.
bool addToJob(JobHandle job, std::int64_t pid);
// Kills the members that still run and releases the job.
void closeJob(JobHandle job);

// True when process `pid` itself holds a TCP listener on `port` on any local
// IPv4 address. An IPv6-only listener does not count, nor does a listener of
// another process on the same port.
bool ownsIpv4Listener(std::int64_t pid, int port);

// Runs in a freshly forked child before it executes the core: the child gets
// killed when the process `parentPid` ends. Only async-signal-safe calls.
void dieWithParent(std::int64_t parentPid);

// Appended to a core's name to give its executable file name (".exe" on Windows).
const char* executableSuffix();

}  // namespace davad::os
