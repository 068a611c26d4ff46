#include "platform/os/shell.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>
// clang-format on

#include <string_view>

namespace davad::os {

namespace {

// Attribute numbers of Windows 10 20H1 and Windows 11; older headers lack the names.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr DWORD kBorderColor = 34;
constexpr DWORD kCaptionColor = 35;

bool startsWithFolded(const std::wstring& text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && _wcsnicmp(text.c_str(), prefix.data(), prefix.size()) == 0;
}

// The registered open command passes a link as its quoted last argument
// ("%1" in quotes). Splitting reads k backslashes before that closing quote
// as k/2 of them, and an odd one as a literal quote that the argument keeps:
// "…sub\" arrives as …sub". Links never hold a raw quote, so the count
// can be told back; unquoted backslashes arrive as they are.
void restoreQuotedLink(std::wstring& argument, std::wstring_view commandLine) {
  const std::size_t end = commandLine.find_last_not_of(L" \t");
  if (end == std::wstring_view::npos || commandLine[end] != L'"')
    return;
  if (!startsWithFolded(argument, L"vodevuvo:") && !startsWithFolded(argument, L"davad:"))
    return;
  const bool quote = !argument.empty() && argument.back() == L'"';
  if (quote)
    argument.pop_back();
  const std::size_t kept = argument.find_last_not_of(L'\\') + 1;
  const std::size_t backslashes = argument.size() - kept;
  argument.append(backslashes + (quote ? 1 : 0), L'\\');
}

}  // namespace

void restrictLibrarySearch() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  SetDllDirectoryW(L"");
}

std::optional<std::vector<std::wstring>> commandLineArguments() {
  const wchar_t* commandLine = GetCommandLineW();
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(commandLine, &count);
  if (!list)
    return std::nullopt;
  std::vector<std::wstring> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    arguments.emplace_back(list[i]);
  LocalFree(list);
  if (arguments.size() > 1)
    restoreQuotedLink(arguments.back(), commandLine);
  return arguments;
}

void trimWorkingSet() {
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void setDarkTitleBar(std::uintptr_t window, std::uint32_t rgb) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(hwnd, kImmersiveDarkMode, &dark, sizeof dark);
  // COLORREF is 0x00BBGGRR.
  const COLORREF colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  DwmSetWindowAttribute(hwnd, kCaptionColor, &colour, sizeof colour);
  DwmSetWindowAttribute(hwnd, kBorderColor, &colour, sizeof colour);
}

}  // namespace davad::os
