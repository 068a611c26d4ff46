#pragma once

#include <cstdint>
#include <string>

namespace davad::os {

// An open file; 0 means "not open".
using FileHandle = std::uintptr_t;

struct HeldFile {
  FileHandle handle = 0;
  std::uint32_t error = 0;  // the system's error code when it could not be opened
};

// Opens an existing file for reading so that, while the handle is held,
// others may read it but neither write, rename nor delete it.
HeldFile openSharedRead(const std::wstring& path);
void closeFile(FileHandle handle);

struct ShellStart {
  bool started = false;
  std::uint32_t error = 0;  // the system's error code when it did not start
};

// Starts `file` through the shell's "open" verb with the command-line
// `parameters`, as a normal window; returns once the system has started it.
ShellStart shellOpen(const std::wstring& file, const std::wstring& parameters);

}  // namespace davad::os
