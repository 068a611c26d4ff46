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

// The system's output, wiped and released on every road out: a writer or
// reader that throws must not leave the store's bytes in freed memory.
struct SystemBlob {
  DATA_BLOB blob{};

  SystemBlob() = default;
  SystemBlob(const SystemBlob&) = delete;
  SystemBlob& operator=(const SystemBlob&) = delete;
  ~SystemBlob() {
    if (!blob.pbData)
      return;
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
  }
};

}  // namespace

bool protectForUser(std::span<const unsigned char> plain, const SealedRoom& room) {
  if (!room || !fitsBlob(plain))
    return false;
  DATA_BLOB input = blobOf(plain);
  SystemBlob output;
  if (!CryptProtectData(&input, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &output.blob))
    return false;
  unsigned char* const target = room(output.blob.cbData);
  if (!target)
    return false;
  std::copy(output.blob.pbData, output.blob.pbData + output.blob.cbData, target);
  return true;
}

bool unprotectForUser(std::span<const unsigned char> sealed, const OpenedReader& read) {
  if (!read || !fitsBlob(sealed))
    return false;
  DATA_BLOB input = blobOf(sealed);
  SystemBlob output;
  if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output.blob))
    return false;
  read({output.blob.pbData, output.blob.pbData ? output.blob.cbData : 0});
  return true;
}

}  // namespace davad::os
