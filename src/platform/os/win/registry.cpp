#include "platform/os/registry.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <string_view>

namespace davad::os {

namespace {

struct Root {
  std::wstring_view prefix;
  HKEY key;
};

const Root kRoots[] = {{L"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
                       {L"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE}};

DWORD viewFlags(RegistryView view) {
  switch (view) {
    case RegistryView::Bits32:
      return RRF_SUBKEY_WOW6432KEY;
    case RegistryView::Bits64:
      return RRF_SUBKEY_WOW6464KEY;
    case RegistryView::Native:
      break;
  }
  return 0;
}

// The raw bytes of a value of one of the types `typeFlags` allows.
std::optional<std::vector<unsigned char>> readValue(const std::wstring& key, const std::wstring& name,
                                                    RegistryView view, DWORD typeFlags) {
  for (const Root& root : kRoots) {
    if (key.compare(0, root.prefix.size(), root.prefix) != 0)
      continue;
    const std::wstring path = key.substr(root.prefix.size());
    const DWORD flags = typeFlags | viewFlags(view) | RRF_NOEXPAND;
    // The value may grow between the two calls; the second one then asks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      DWORD size = 0;
      if (RegGetValueW(root.key, path.c_str(), name.c_str(), flags, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
      std::vector<unsigned char> data(size);
      const LSTATUS status =
          RegGetValueW(root.key, path.c_str(), name.c_str(), flags, nullptr, data.data(), &size);
      if (status == ERROR_MORE_DATA)
        continue;
      if (status != ERROR_SUCCESS)
        return std::nullopt;
      data.resize(size);
      return data;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring> readRegistryString(const std::wstring& key, const std::wstring& name,
                                               RegistryView view) {
  const auto data = readValue(key, name, view, RRF_RT_REG_SZ);
  if (!data)
    return std::nullopt;
  std::wstring text(data->size() / sizeof(wchar_t), L'\0');
  std::copy(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
            reinterpret_cast<unsigned char*>(text.data()));
  // Stored sizes count the terminator, sometimes more than one.
  text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
  return text;
}

std::optional<std::vector<unsigned char>> readRegistryBinary(const std::wstring& key,
                                                             const std::wstring& name, RegistryView view) {
  return readValue(key, name, view, RRF_RT_REG_BINARY);
}

}  // namespace davad::os
