#include <cstring>
#include <string>
#include <vector>

#include "child.h"
#include "platform/os/folderpath.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

// How the system takes a path, read through its own calls: completed by the
// text, a link's target read from the link, the folder a drive stands for.
namespace {

std::string answered(const std::wstring& text, std::uint32_t error) {
  return "\"" + lane::narrow(text) + "\", error " + std::to_string(error);
}

// GetFullPathNameW's completion, however long the path.
void pathsAreCompletedByTheText(lane::Check& check) {
  wchar_t working[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, working);
  const std::wstring deep = L"C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b') + L"\\c";
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c"},
      {L"C:\\a\\..\\..\\c", L"C:\\c"},
      {L"relative\\a", std::wstring(working) + L"\\relative\\a"},
      {deep + L"\\..\\d", deep.substr(0, deep.size() - 1) + L"d"},
  };
  for (const auto& [path, full] : cases) {
    std::uint32_t error = 0;
    const std::wstring found = davad::os::absolutePath(path, &error);
    check.expect(found == full && error == 0, lane::narrow(path) + ": " + answered(found, error));
  }
  std::uint32_t error = 0;
  const std::wstring empty = davad::os::absolutePath(L"", &error);
  check.expect(empty.empty() && error != 0, "an empty path: " + answered(empty, error));
}

// A byte offset into reparse data: the length of all after the header, and
// the substitute name's length.
constexpr std::size_t kDataLength = 4;
constexpr std::size_t kSubstituteLength = 10;

std::vector<unsigned char> withWord(std::vector<unsigned char> data, std::size_t at, WORD value) {
  std::memcpy(data.data() + at, &value, sizeof value);
  return data;
}

// What a junction or a symbolic link names, read from its reparse data as
// it stands; data of another kind, or whose lengths reach past what it
// holds, names nothing.
void linkTargetsAreReadFromTheLink(lane::Check& check) {
  using lane::seams::reparseData;
  const std::wstring link = lane::freshFolder(L"link target") + L"\\link";
  CreateDirectoryW(link.c_str(), nullptr);
  const std::vector<unsigned char> junction = reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\C:\\x");
  const std::vector<unsigned char> symlink = reparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\C:\\x");
  struct Case {
    const char* name;
    std::vector<unsigned char> data;
    std::wstring target;
    DWORD error;
  };
  const Case cases[] = {
      {"a junction", junction, L"\\\\?\\C:\\x", 0},
      {"a junction to a share", reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\UNC\\srv\\sh\\x"),
       L"\\\\?\\UNC\\srv\\sh\\x", 0},
      {"a symbolic link", symlink, L"\\\\?\\C:\\x", 0},
      {"a relative symbolic link", reparseData(IO_REPARSE_TAG_SYMLINK, L"..\\x", SYMLINK_FLAG_RELATIVE),
       L"..\\x", 0},
      {"a relative symbolic link rooted on its drive",
       reparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\x", SYMLINK_FLAG_RELATIVE), L"\\??\\x", 0},
      {"a cloud file's placeholder", reparseData(IO_REPARSE_TAG_CLOUD, L"\\??\\C:\\x"), L"",
       ERROR_REPARSE_TAG_INVALID},
      {"a name past the data", withWord(junction, kSubstituteLength, 200), L"", ERROR_INVALID_REPARSE_DATA},
      {"data longer than returned", withWord(junction, kDataLength, 200), L"", ERROR_INVALID_REPARSE_DATA},
      {"a name past the data's own length", withWord(junction, kDataLength, 12), L"",
       ERROR_INVALID_REPARSE_DATA},
      {"a symbolic link too short for its flags", withWord(symlink, kDataLength, 10), L"",
       ERROR_INVALID_REPARSE_DATA},
      {"a header alone", std::vector<unsigned char>(junction.begin(), junction.begin() + 10), L"",
       ERROR_INVALID_REPARSE_DATA},
      {"a name of an odd length", withWord(junction, kSubstituteLength, 7), L"", ERROR_INVALID_REPARSE_DATA},
      {"an empty name", reparseData(IO_REPARSE_TAG_MOUNT_POINT, L""), L"", ERROR_INVALID_REPARSE_DATA},
  };
  for (const Case& played : cases) {
    lane::seams::setPlayedReparsePoints({{link, {{}, played.data}}});
    std::uint32_t error = 0;
    const std::wstring target = davad::os::linkTarget(link, &error);
    lane::seams::setPlayedReparsePoints({});
    check.expect(target == played.target && error == played.error,
                 std::string(played.name) + ": " + answered(target, error));
  }
  std::uint32_t error = 0;
  const std::wstring target = davad::os::linkTarget(link, &error);
  check.expect(target.empty() && error != 0, "a plain folder: " + answered(target, error));
}

void append(std::vector<unsigned char>& bytes, const void* from, std::size_t size) {
  const auto* first = static_cast<const unsigned char*>(from);
  bytes.insert(bytes.end(), first, first + size);
}

// A link's data as the system lays out a symbolic link's: the name to show
// first and the substitute name "\??\C:\x" last, nothing after it. The
// substitute's length reaches `nameOver` bytes past it, the data's length
// `dataOver` bytes past what the system returns; `after` characters "y"
// are returned after the data.
std::vector<unsigned char> dataToTheEdge(DWORD tag, WORD nameOver, WORD dataOver, std::size_t after) {
  const std::wstring shown = L"C:\\x";
  const std::wstring substitute = L"\\??\\C:\\x";
  const auto shownLength = static_cast<WORD>(shown.size() * sizeof(wchar_t));
  const auto substituteLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  const WORD names[] = {shownLength, static_cast<WORD>(substituteLength + nameOver), 0, shownLength};
  std::vector<unsigned char> body;
  append(body, names, sizeof names);
  if (tag == IO_REPARSE_TAG_SYMLINK)
    body.resize(body.size() + sizeof(DWORD), 0);
  append(body, shown.data(), shownLength);
  append(body, substitute.data(), substituteLength);
  const WORD dataLength = static_cast<WORD>(body.size() + dataOver);
  std::vector<unsigned char> data;
  append(data, &tag, sizeof tag);
  append(data, &dataLength, sizeof dataLength);
  data.resize(data.size() + sizeof(WORD), 0);
  append(data, body.data(), body.size());
  const std::wstring beyond(after, L'y');
  append(data, beyond.data(), after * sizeof(wchar_t));
  return data;
}

// A link's substitute name may end where its data ends, and its data where
// the bytes the system returned end; a character or a byte further names
// nothing. The names of a symbolic link start after its flags.
void linkNamesAreHeldToTheirBounds(lane::Check& check) {
  const std::wstring link = lane::freshFolder(L"link bounds") + L"\\link";
  CreateDirectoryW(link.c_str(), nullptr);
  struct Case {
    const char* name;
    WORD nameOver;
    WORD dataOver;
    std::size_t after;
    bool named;
  };
  const Case cases[] = {
      {"a name ending where the data ends", 0, 0, 1, true},
      {"a name one character past the data", 2, 0, 1, false},
      {"data ending where the returned bytes end", 0, 0, 0, true},
      {"data one byte past the returned bytes", 0, 1, 0, false},
  };
  for (const auto& [kind, tag] : {std::pair("junction", IO_REPARSE_TAG_MOUNT_POINT),
                                  std::pair("symbolic link", IO_REPARSE_TAG_SYMLINK)}) {
    for (const Case& played : cases) {
      lane::seams::setPlayedReparsePoints(
          {{link, {{}, dataToTheEdge(tag, played.nameOver, played.dataOver, played.after)}}});
      std::uint32_t error = 0;
      const std::wstring target = davad::os::linkTarget(link, &error);
      lane::seams::setPlayedReparsePoints({});
      const bool named = target == L"\\\\?\\C:\\x" && error == 0;
      const bool refused = target.empty() && error == ERROR_INVALID_REPARSE_DATA;
      check.expect(played.named ? named : refused,
                   std::string(kind) + ", " + played.name + ": " + answered(target, error));
    }
  }
}

// The folder a drive stands for, from the device name the system gives it.
void drivesAreTakenToTheirFolder(lane::Check& check) {
  const std::wstring longFolder = L"C:\\" + std::wstring(400, L'w');
  const std::pair<std::wstring, std::wstring> played[] = {
      {L"\\??\\C:\\work", L"C:\\work"},
      {L"\\??\\UNC\\server\\share\\work", L"\\\\server\\share\\work"},
      {L"\\??\\" + longFolder, longFolder},
      {L"\\Device\\LanmanRedirector\\;S:0000000000012345\\server\\share", L"\\\\server\\share"},
      {L"\\Device\\Mup\\;LanmanRedirector\\;S:00000000000a3f5e\\server\\share\\sub",
       L"\\\\server\\share\\sub"},
      {L"\\Device\\HarddiskVolume3", L""},
      {L"\\Device\\CdRom0", L""},
  };
  for (const auto& [device, folder] : played) {
    lane::seams::setPlayedDrives({{L"S:", device}});
    std::uint32_t error = 0;
    const std::wstring found = davad::os::driveTarget(L"S:", &error);
    lane::seams::setPlayedDrives({});
    check.expect(found == folder && error == 0, lane::narrow(device) + ": " + answered(found, error));
  }
  // The system's own drives here are volumes; a letter it does not know
  // cannot be told.
  for (const wchar_t* drive : {L"C:", L"Z:"}) {
    std::uint32_t error = 0;
    const std::wstring found = davad::os::driveTarget(drive, &error);
    check.expect(found.empty() && error == 0, lane::narrow(drive) + ": " + answered(found, error));
  }
  std::uint32_t error = 0;
  const std::wstring found = davad::os::driveTarget(L"Q:", &error);
  check.expect(found.empty() && error != 0, "Q:: " + answered(found, error));
}

const bool registered = lane::addRows({
    {"folder link: paths are completed by the text", pathsAreCompletedByTheText},
    {"folder link: a link's target is read from the link", linkTargetsAreReadFromTheLink},
    {"folder link: a link's names are held to their bounds at the edge", linkNamesAreHeldToTheirBounds},
    {"folder link: a drive is taken to the folder it stands for", drivesAreTakenToTheirFolder},
});

}  // namespace
