#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The runner doubles as the child program that some rows start. The variable
// below, set by the parent, tells the child what to do.
namespace lane {

// "record FILE": write the arguments as split by the client's own code to
// FILE (UTF-8, one a line) and exit 0; "wait": sleep a minute; "crash": read
// from kCrashAddress with the system's own crash handling (no report, the
// default error mode), as a process the lane does not control would;
// "crash-reported": the same with the lane's crash report;
// "crash-restoring[-locked]": crash with a restore prepared that sets the
// value "Restored" of kCrashKey to 1 (with another thread holding the state
// lock); "hand-pipe PID NAME": create an instance of the pipe NAME, hand it
// to the process PID and exit with the handle's value there (0 on failure).
inline constexpr wchar_t kChildVariable[] = L"DAVAD_WINLANE_CHILD";
// How long a row waits for a child of its own to record or end: Wine starts
// a process slowly on a busy machine; a passing run never waits this long.
inline constexpr unsigned kChildWaitMs = 90000;
inline constexpr std::uintptr_t kCrashAddress = 0xDAFAD000;
inline constexpr wchar_t kCrashKey[] = L"HKEY_CURRENT_USER\\Software\\DavadLane\\Crash";

// Runs the child's part when the variable is set; false otherwise.
bool runAsChild(int* exitCode);
bool isChild();

// Starts the runner as a child with `task`; waits at most `waitMs` for it to
// end. Its exit code, or nullopt when it did not start or end in time (it is
// ended then). `pid`, when given, receives the child's process id.
std::optional<unsigned long> runChild(const std::wstring& task, unsigned waitMs, unsigned flags = 0,
                                      unsigned long* pid = nullptr);

// The "hand-pipe" task, with the pipe rows.
unsigned long handPipeInstance(unsigned long holder, const std::wstring& name);

// The lines a recording child wrote; empty when the file never appeared
// within `timeoutMs`.
std::vector<std::wstring> readRecording(const std::wstring& file, unsigned timeoutMs);

// A folder in the temporary directory, with spaces in its name, empty when
// the run first asks for it.
std::wstring freshFolder(const std::wstring& name);
// Creates or overwrites the file `path` with `bytes`.
void writeWholeFile(const std::wstring& path, const std::string& bytes);
// The first 256 bytes of the file `path`, or "(not readable)".
std::string readWholeFile(const std::wstring& path);

std::wstring ownPath();

}  // namespace lane
