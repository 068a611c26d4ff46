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

// Opens an existing regular file for reading so that, while the handle is held,
// others may read it but neither write, rename nor delete it.
HeldFile openSharedRead(const std::wstring& path);
void closeFile(FileHandle handle);

struct OpenedFile {
  FileHandle handle = 0;
  std::uint64_t size = 0;   // its length when it was opened
  std::uint32_t error = 0;  // the system's error code when it could not be opened
};

// Opens an existing regular file for reading, without waiting for anyone and
// leaving others free to change it. Anything else (a pipe, a device, a
// folder) is refused: it could stall a reader or feed it without end.
OpenedFile openRegularRead(const std::wstring& path);
// Reads up to `length` bytes at the file's current position into `into`: the
// count read, less only at the file's end, or -1 when reading failed.
std::int64_t readFile(FileHandle handle, char* into, std::int64_t length);

// Creates a file at `path` for writing, readable and writable by its owner
// only from its creation, wherever it lies: on Windows a protected DACL of
// its own grants the user, the system and Administrators alone (elsewhere
// mode 0600), and while the handle is held others may read the file but
// neither write nor delete it. Fails when any entry holds the name: a link
// there is never followed.
OpenedFile createNewFile(const std::wstring& path);
// Creates the folder `path`, its owner's only from its creation in the same
// way (on Windows the DACL passes down to what is made in it; elsewhere mode
// 0700). 0, or the system's error code; fails when any entry holds the name.
std::uint32_t createFolder(const std::wstring& path);
// Writes all `length` bytes at the file's current position: 0, or the
// system's error code.
std::uint32_t writeFile(FileHandle handle, const char* from, std::int64_t length);
// Pushes what was written to the disk: 0, or the system's error code.
std::uint32_t syncFile(FileHandle handle);
// Removes the directory entry `path` unless it is a folder: a file, a pipe, a
// device entry or a link of any kind, never what the link names. 0, or the
// system's error code.
std::uint32_t removeEntry(const std::wstring& path);

// Renames the directory entry `from` to `to`, replacing an entry there that
// is no folder; a link at either name is moved or replaced itself, never
// followed. Never copies, so a pipe or a device moves without being read.
// 0, or the system's error code.
std::uint32_t renameEntry(const std::wstring& from, const std::wstring& to);

struct ShellStart {
  bool started = false;
  std::uint32_t error = 0;  // the system's error code when it did not start
};

// Starts `file` through the shell's "open" verb with the command-line
// `parameters`, as a normal window; returns once the system has started it.
ShellStart shellOpen(const std::wstring& file, const std::wstring& parameters);

}  // namespace davad::os
