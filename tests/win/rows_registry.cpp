#include <cstring>
#include <string>
#include <vector>

#include "platform/os/registry.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

using davad::os::readRegistryBinary;
using davad::os::readRegistryString;
using davad::os::RegistryView;

namespace {

constexpr wchar_t kMachineKey[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\DavadLane";
constexpr wchar_t kMachinePath[] = L"SOFTWARE\\DavadLane";
constexpr wchar_t kUserKey[] = L"HKEY_CURRENT_USER\\Software\\DavadLane";
constexpr wchar_t kUserPath[] = L"Software\\DavadLane";

bool writeRaw(HKEY root, const wchar_t* path, REGSAM view, const wchar_t* name, DWORD type, const void* data,
              std::size_t size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool written = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                                      static_cast<DWORD>(size)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

bool writeText(HKEY root, const wchar_t* path, REGSAM view, const wchar_t* name, const std::wstring& text,
               std::size_t terminators) {
  std::wstring stored = text + std::wstring(terminators, L'\0');
  return writeRaw(root, path, view, name, REG_SZ, stored.data(), stored.size() * sizeof(wchar_t));
}

void removeKey(HKEY root, const wchar_t* path, REGSAM view) {
  RegDeleteKeyExW(root, path, view, 0);
}

std::string shown(const std::optional<std::wstring>& value) {
  return value ? "\"" + lane::narrow(*value) + "\"" : "none";
}

void viewsStaySeparate(lane::Check& check) {
  removeKey(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_32KEY);
  removeKey(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_64KEY);
  if (!check.expect(writeText(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_32KEY, L"side", L"32", 1),
                    "writing the 32-bit view failed"))
    return;
  auto in32 = readRegistryString(kMachineKey, L"side", RegistryView::Bits32);
  auto in64 = readRegistryString(kMachineKey, L"side", RegistryView::Bits64);
  check.expect(in32 == L"32", "32-bit view read back " + shown(in32));
  check.expect(!in64, "64-bit view saw the 32-bit value: " + shown(in64));

  check.expect(writeText(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_64KEY, L"side", L"64", 1),
               "writing the 64-bit view failed");
  in32 = readRegistryString(kMachineKey, L"side", RegistryView::Bits32);
  in64 = readRegistryString(kMachineKey, L"side", RegistryView::Bits64);
  const auto native = readRegistryString(kMachineKey, L"side", RegistryView::Native);
  check.expect(in32 == L"32", "32-bit view now reads " + shown(in32));
  check.expect(in64 == L"64", "64-bit view read back " + shown(in64));
  check.expect(native == L"64", "a 64-bit program's own view reads " + shown(native));
  removeKey(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_32KEY);
  removeKey(HKEY_LOCAL_MACHINE, kMachinePath, KEY_WOW64_64KEY);
}

void machineIdentityIsInTheSixtyFourBitView(lane::Check& check) {
  const auto guid = readRegistryString(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography",
                                       L"MachineGuid", RegistryView::Bits64);
  check.expect(guid && guid->size() == 36, "MachineGuid read as " + shown(guid));
}

void stringsComeBackWithoutTerminators(lane::Check& check) {
  struct Case {
    const wchar_t* text;
    std::size_t terminators;
  };
  const Case cases[] = {{L"abc", 1}, {L"abc", 0}, {L"abc", 3}, {L"", 1}, {L"", 0}, {L"Davad VPN Ω", 1}};
  for (const Case& c : cases) {
    if (!check.expect(writeText(HKEY_CURRENT_USER, kUserPath, 0, L"text", c.text, c.terminators),
                      "writing failed"))
      continue;
    const auto read = readRegistryString(kUserKey, L"text", RegistryView::Native);
    check.expect(read == c.text, "\"" + lane::narrow(c.text) + "\" with " + std::to_string(c.terminators) +
                                     " terminators came back as " + shown(read));
  }
  const DWORD number = 7;
  writeRaw(HKEY_CURRENT_USER, kUserPath, 0, L"number", REG_DWORD, &number, sizeof number);
  check.expect(!readRegistryString(kUserKey, L"number", RegistryView::Native), "a number read as a string");
  check.expect(!readRegistryString(kUserKey, L"missing", RegistryView::Native), "a missing value was found");
  check.expect(!readRegistryString(L"HKEY_CLASSES_ROOT\\DavadLane", L"text", RegistryView::Native),
               "a key outside both roots was read");
  removeKey(HKEY_CURRENT_USER, kUserPath, 0);
}

void binaryValuesComeBackAsStored(lane::Check& check) {
  // The form Task Manager stores for a logon entry the user switched off.
  const std::vector<unsigned char> disabled = {3, 0, 0, 0, 0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0x01};
  writeRaw(HKEY_CURRENT_USER, kUserPath, 0, L"VodevUVO", REG_BINARY, disabled.data(), disabled.size());
  const auto read = readRegistryBinary(kUserKey, L"VodevUVO", RegistryView::Native);
  check.expect(read == disabled, "the binary value did not come back as stored");
  writeRaw(HKEY_CURRENT_USER, kUserPath, 0, L"empty", REG_BINARY, nullptr, 0);
  const auto empty = readRegistryBinary(kUserKey, L"empty", RegistryView::Native);
  check.expect(empty && empty->empty(), "an empty binary value was not read as empty");
  writeText(HKEY_CURRENT_USER, kUserPath, 0, L"text", L"abc", 1);
  check.expect(!readRegistryBinary(kUserKey, L"text", RegistryView::Native), "a string read as binary");
  check.expect(!readRegistryBinary(kUserKey, L"missing", RegistryView::Native), "a missing value was found");
  removeKey(HKEY_CURRENT_USER, kUserPath, 0);
}

const bool registered = lane::addRows({
    {"registry: the 32-bit and 64-bit views of HKLM stay apart", viewsStaySeparate},
    {"registry: the machine id is read in the 64-bit view", machineIdentityIsInTheSixtyFourBitView},
    {"registry: strings come back without stray terminators", stringsComeBackWithoutTerminators},
    {"registry: binary values come back as stored", binaryValuesComeBackAsStored},
});

}  // namespace
