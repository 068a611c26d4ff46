#include <string>
#include <utility>

#include "child.h"
#include "platform/os/file.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

HANDLE openFor(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The installer is checked while held: nobody may change it in between.
void heldFileKeepsWritersOut(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"held") + L"\\setup.exe";
  lane::writeWholeFile(path, "MZ");

  const davad::os::HeldFile held = davad::os::openSharedRead(path);
  if (!check.expect(held.handle != 0, "could not hold the file, error " + std::to_string(held.error)))
    return;
  const HANDLE reader = openFor(path, GENERIC_READ);
  check.expect(reader != INVALID_HANDLE_VALUE, "another reader was kept out");
  CloseHandle(reader);
  const HANDLE writer = openFor(path, GENERIC_WRITE);
  check.expect(writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION,
               "a writer got in while the file was held");
  if (writer != INVALID_HANDLE_VALUE)
    CloseHandle(writer);
  check.expect(!DeleteFileW(path.c_str()), "the held file could be deleted");
  check.expect(!MoveFileW(path.c_str(), (path + L".old").c_str()), "the held file could be renamed");
  davad::os::closeFile(held.handle);
  check.expect(DeleteFileW(path.c_str()), "the released file could not be deleted");

  const davad::os::HeldFile missing = davad::os::openSharedRead(path);
  check.expect(missing.handle == 0 && missing.error == ERROR_FILE_NOT_FOUND,
               "a missing file: error " + std::to_string(missing.error));
}

// Only a regular file is read: a device or a folder is refused at once, and
// a file opened for reading stays free for others to change.
void onlyRegularFilesAreRead(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"regular");
  const std::wstring path = folder + L"\\store.dat";
  lane::writeWholeFile(path, "stored");

  const davad::os::OpenedFile file = davad::os::openRegularRead(path);
  if (check.expect(file.handle != 0 && file.size == 6,
                   "the file did not open, error " + std::to_string(file.error))) {
    check.expect(DeleteFileW(path.c_str()), "the file read could not be deleted");
    char bytes[8] = {};
    check.expect(davad::os::readFile(file.handle, bytes, 8) == 6 && std::string(bytes) == "stored",
                 "the bytes read differ");
    davad::os::closeFile(file.handle);
  }
  for (const std::wstring& other : {std::wstring(L"\\\\.\\NUL"), folder}) {
    const davad::os::OpenedFile refused = davad::os::openRegularRead(other);
    check.expect(refused.handle == 0, lane::narrow(other) + " was opened as a file");
    davad::os::closeFile(refused.handle);
  }
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A new file or folder is made where nothing stands, or not at all: what
// stands at the name stays as it was.
void newEntriesNeverReplaceOne(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"taken");
  const std::wstring file = folder + L"\\store.dat";
  const std::wstring run = folder + L"\\run";
  lane::writeWholeFile(file, "kept");
  CreateDirectoryW(run.c_str(), nullptr);

  for (const std::wstring& taken : {file, run}) {
    const std::string shown = lane::narrow(taken.substr(folder.size() + 1));
    const davad::os::OpenedFile created = davad::os::createNewFile(taken);
    check.expect(created.handle == 0 && created.error != 0, shown + ": a new file was made over it");
    davad::os::closeFile(created.handle);
    const std::uint32_t error = davad::os::createFolder(taken);
    check.expect(error == ERROR_ALREADY_EXISTS, shown + ": a new folder gave error " + std::to_string(error));
  }
  check.expect(lane::readWholeFile(file) == "kept",
               "the file now holds \"" + lane::readWholeFile(file) + "\"");
  check.expect(isFolder(run), "the folder is gone");
}

// The file is written alone: nobody may write it or delete it meanwhile.
void newFileKeepsWritersAndDeletersOut(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"new") + L"\\store.dat";
  const davad::os::OpenedFile file = davad::os::createNewFile(path);
  if (!check.expect(file.handle != 0, "the file was not made, error " + std::to_string(file.error)))
    return;
  const std::pair<const char*, DWORD> opens[] = {
      {"writing", GENERIC_WRITE}, {"appending", FILE_APPEND_DATA}, {"deletion", DELETE}};
  for (const auto& [what, access] : opens) {
    const HANDLE other = openFor(path, access);
    check.expect(other == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION,
                 std::string("an open for ") + what + " got in while the file was written");
    if (other != INVALID_HANDLE_VALUE)
      CloseHandle(other);
  }
  check.expect(!DeleteFileW(path.c_str()), "the file could be deleted while written");
  check.expect(!MoveFileW(path.c_str(), (path + L".old").c_str()), "the file could be renamed while written");
  davad::os::closeFile(file.handle);
  check.expect(DeleteFileW(path.c_str()), "the closed file could not be deleted");
}

// An entry goes as an entry: a file, but never a real folder, full or empty.
void removeEntryLeavesFolders(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"remove");
  const std::wstring file = folder + L"\\store.dat";
  const std::wstring empty = folder + L"\\run";
  const std::wstring full = folder + L"\\updates";
  lane::writeWholeFile(file, "stored");
  CreateDirectoryW(empty.c_str(), nullptr);
  CreateDirectoryW(full.c_str(), nullptr);
  lane::writeWholeFile(full + L"\\setup.exe", "MZ");

  check.expect(davad::os::removeEntry(file) == 0, "the file was not removed");
  check.expect(GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES, "the file stayed");
  for (const std::wstring& kept : {empty, full}) {
    check.expect(davad::os::removeEntry(kept) != 0, lane::narrow(kept) + ": removing the folder succeeded");
    check.expect(isFolder(kept), lane::narrow(kept) + ": the folder is gone");
  }
  check.expect(lane::readWholeFile(full + L"\\setup.exe") == "MZ", "the full folder's file was touched");
  const std::uint32_t missing = davad::os::removeEntry(file);
  check.expect(missing == ERROR_FILE_NOT_FOUND, "a missing entry: error " + std::to_string(missing));
}

// A rename replaces a file at the new name, but never a folder.
void renameEntryReplacesFilesOnly(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"rename");
  const std::wstring fresh = folder + L"\\store.dat.new-0123abcd";
  const std::wstring target = folder + L"\\store.dat";
  const std::wstring run = folder + L"\\run";
  lane::writeWholeFile(fresh, "new");
  lane::writeWholeFile(target, "old");
  CreateDirectoryW(run.c_str(), nullptr);

  check.expect(davad::os::renameEntry(fresh, target) == 0, "the file was not renamed over the old one");
  check.expect(lane::readWholeFile(target) == "new",
               "the name holds \"" + lane::readWholeFile(target) + "\"");
  check.expect(GetFileAttributesW(fresh.c_str()) == INVALID_FILE_ATTRIBUTES, "the old name stayed");
  check.expect(davad::os::renameEntry(target, run) != 0, "a file was renamed over a folder");
  check.expect(isFolder(run), "the folder is gone");
  check.expect(lane::readWholeFile(target) == "new", "the file that was not renamed changed");
}

// A sync pushes what a new file holds, and says so when it could not.
void syncFileNeedsAWritableFile(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"sync") + L"\\state.ini";
  const davad::os::OpenedFile file = davad::os::createNewFile(path);
  if (!check.expect(file.handle != 0, "the file was not made, error " + std::to_string(file.error)))
    return;
  check.expect(davad::os::writeFile(file.handle, "[a]\n", 4) == 0, "the file was not written");
  const std::uint32_t synced = davad::os::syncFile(file.handle);
  check.expect(synced == 0, "the written file was not synced, error " + std::to_string(synced));
  davad::os::closeFile(file.handle);
  check.expect(lane::readWholeFile(path) == "[a]\n", "the file holds \"" + lane::readWholeFile(path) + "\"");

  const davad::os::OpenedFile reader = davad::os::openRegularRead(path);
  const std::uint32_t unsynced = davad::os::syncFile(reader.handle);
  check.expect(unsynced == ERROR_ACCESS_DENIED,
               "a sync of a file open for reading: error " + std::to_string(unsynced));
  davad::os::closeFile(reader.handle);
}

const bool registered = lane::addRows({
    {"file: a held file keeps writers, renames and deletes out", heldFileKeepsWritersOut},
    {"file: only regular files are read", onlyRegularFilesAreRead},
    {"file: a new file or folder never replaces an entry", newEntriesNeverReplaceOne},
    {"file: a new file keeps writers and deleters out while written", newFileKeepsWritersAndDeletersOut},
    {"file: removeEntry removes a file, never a folder", removeEntryLeavesFolders},
    {"file: renameEntry replaces a file, never a folder", renameEntryReplacesFilesOnly},
    {"file: syncFile pushes a new file and fails without write access", syncFileNeedsAWritableFile},
});

}  // namespace
