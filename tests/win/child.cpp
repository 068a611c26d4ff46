#include "child.h"

#include <fstream>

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

}  // namespace

bool runAsChild(int* exitCode) {
  const std::wstring task = variable(kChildVariable);
  if (task.empty())
    return false;
  *exitCode = 0;
  if (task == L"wait") {
    Sleep(60000);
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

std::vector<std::wstring> readRecording(const std::wstring& file, unsigned timeoutMs) {
  for (unsigned waited = 0; GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 20) {
    if (waited >= timeoutMs)
      return {};
    Sleep(20);
  }
  std::ifstream in(file.c_str(), std::ios::binary);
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
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring ownPath() {
  wchar_t path[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, size);
}

}  // namespace lane
