#include "platform/os/dpapi.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <algorithm>

namespace davad::os {

namespace {

constexpr wchar_t kDescription[] = L"VodevUVO";

bool fitsBlob(std::span<const unsigned char> bytes) {
  return bytes.size() <= MAXDWORD;
}

DATA_BLOB blobOf(std::span<const unsigned char> bytes) {
  // The system refuses a null pointer even with a size of 0.
  static BYTE nothing = 0;
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = bytes.empty() ? &nothing : const_cast<BYTE*>(bytes.data());
  return blob;
}

// Wipes the system's output before it is released.
void release(DATA_BLOB& output) {
  if (!output.pbData)
    return;
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
}

}  // namespace

bool protectForUser(std::span<const unsigned char> plain, const SealedRoom& room) {
  if (!fitsBlob(plain))
    return false;
  DATA_BLOB input = blobOf(plain);
  DATA_BLOB output{};
  if (!CryptProtectData(&input, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    return false;
  std::copy(output.pbData, output.pbData + output.cbData, room(output.cbData));
  release(output);
  return true;
}

bool unprotectForUser(std::span<const unsigned char> sealed, const OpenedReader& read) {
  if (!fitsBlob(sealed))
    return false;
  DATA_BLOB input = blobOf(sealed);
  DATA_BLOB output{};
  if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    return false;
  read({output.pbData, output.pbData ? output.cbData : 0});
  release(output);
  return true;
}

}  // namespace davad::os
