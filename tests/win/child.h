#pragma once

#include <string>
#include <vector>

// The runner doubles as the child program that some rows start. The variable
// below, set by the parent, tells the child what to do.
namespace lane {

// "record FILE": write the arguments as split by the client's own code to
// FILE (UTF-8, one a line) and exit 0; "wait": sleep a minute.
inline constexpr wchar_t kChildVariable[] = L"DAVAD_WINLANE_CHILD";

// Runs the child's part when the variable is set; false otherwise.
bool runAsChild(int* exitCode);

// The lines a recording child wrote; empty when the file never appeared
// within `timeoutMs`.
std::vector<std::wstring> readRecording(const std::wstring& file, unsigned timeoutMs);

// A fresh folder in the temporary directory, with spaces in its name.
std::wstring freshFolder(const std::wstring& name);

std::wstring ownPath();

}  // namespace lane
