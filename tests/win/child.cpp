#include "child.h"

#include <cwchar>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/os/crash.h"
#include "platform/os/shell.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace lane {

namespace {

std::wstring variable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD size = GetEnvironmentVariableW(name, value, 1024);
  return size > 0 && size < 1024 ? std::wstring(value, size) : std::wstring();
}

std::wstring widen(const std::string& text) {
  if (text.empty())
    return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// Removes the folder `path` with everything in it; a link or a junction goes
// as itself.
void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      const std::wstring inside = path + L"\\" + name;
      if (name == L"." || name == L"..")
        continue;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        DeleteFileW(inside.c_str());
      else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        RemoveDirectoryW(inside.c_str());
      else
        removeTree(inside);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

// Crashes with a restore prepared, while another thread holds the state lock or not.
void crashWithRestore(bool locked) {
  davad::os::installCrashFilter([] { davad::os::runPreparedRestore(); });
  {
    const std::lock_guard guard(davad::os::stateLock());
    davad::os::prepareCrashRestore({{kCrashKey, L"Restored", davad::os::RegistryWrite::Kind::Number, 1, {}}});
  }
  if (locked) {
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([held] {
      const std::lock_guard guard(davad::os::stateLock());
      SetEvent(held);
      Sleep(INFINITE);
    }).detach();
    WaitForSingleObject(held, INFINITE);
  }
  static_cast<void>(*reinterpret_cast<volatile const int*>(kCrashAddress));
}

bool isChild() {
  return !variable(kChildVariable).empty();
}

bool runAsChild(int* exitCode) {
  const std::wstring task = variable(kChildVariable);
  if (task.empty())
    return false;
  *exitCode = 0;
  if (task == L"wait") {
    Sleep(60000);
    return true;
  }
  if (task == L"crash-restoring" || task == L"crash-restoring-locked") {
    crashWithRestore(task == L"crash-restoring-locked");
    return true;
  }
  if (task == L"crash" || task == L"crash-reported") {
    if (task == L"crash") {
      SetErrorMode(0);
      SetUnhandledExceptionFilter(nullptr);
    }
    *exitCode = *reinterpret_cast<volatile const int*>(kCrashAddress);
    return true;
  }
  if (task.rfind(L"hand-pipe ", 0) == 0) {
    const std::size_t space = task.find(L' ', 10);
    *exitCode =
        static_cast<int>(handPipeInstance(std::wcstoul(task.c_str() + 10, nullptr, 10),
                                          space == std::wstring::npos ? L"" : task.substr(space + 1)));
    return true;
  }
  if (task.rfind(L"record ", 0) != 0) {
    *exitCode = 2;
    return true;
  }
  const auto arguments = davad::os::commandLineArguments();
  const std::wstring file = task.substr(7);
  // Written beside and renamed, so a reader never sees half of it.
  const std::wstring partial = file + L".part";
  {
    std::ofstream out(partial.c_str(), std::ios::binary | std::ios::trunc);
    for (const std::wstring& argument : arguments.value_or(std::vector<std::wstring>{}))
      out << narrow(argument) << '\n';
  }
  *exitCode = MoveFileExW(partial.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
  return true;
}

std::optional<unsigned long> runChild(const std::wstring& task, unsigned waitMs, unsigned flags,
                                      unsigned long* pid) {
  SetEnvironmentVariableW(kChildVariable, task.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + ownPath() + L"\"";
  const bool started = CreateProcessW(ownPath().c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!started)
    return std::nullopt;
  if (pid)
    *pid = process.dwProcessId;
  std::optional<unsigned long> code;
  DWORD exit = 0;
  if (WaitForSingleObject(process.hProcess, waitMs) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process.hProcess, &exit))
    code = exit;
  else
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

std::vector<std::wstring> readRecording(const std::wstring& file, unsigned timeoutMs) {
  // The child renames its finished recording over the name through a handle
  // with the right to delete, and closes it only after: until then, an open
  // that does not share deletion fails though the name is there.
  HANDLE recording = INVALID_HANDLE_VALUE;
  for (unsigned waited = 0;; waited += 20) {
    recording =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (recording != INVALID_HANDLE_VALUE)
      break;
    if (waited >= timeoutMs)
      return {};
    Sleep(20);
  }
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(recording, chunk, sizeof chunk, &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(recording);
  std::istringstream in(bytes);
  std::vector<std::wstring> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(widen(line));
  return lines;
}

std::wstring freshFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring run = std::wstring(temp) + L"davad lane " + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(run.c_str(), nullptr);
  const std::wstring folder = run + L"\\" + name;
  // Wine gives a new lane the number of an earlier one, whose folders stay:
  // what they hold goes the first time a run asks for one.
  static std::set<std::wstring> made;
  if (made.insert(folder).second)
    removeTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void writeWholeFile(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string readWholeFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "(not readable)";
  char bytes[256] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  return std::string(bytes, got);
}

std::wstring ownPath() {
  wchar_t path[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, size);
}

}  // namespace lane
