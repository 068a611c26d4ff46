#pragma once

#include <optional>
#include <string>
#include <vector>

// The parts of the Windows registry that the settings layer cannot reach: a
// chosen view from any build, and binary values. Windows only; the stand-in
// keeps its registry in INI files (platform/registry.h).
namespace davad::os {

// 64-bit Windows keeps a separate "SOFTWARE" tree for 32-bit programs.
enum class RegistryView { Native, Bits32, Bits64 };

// `key` is a full path below "HKEY_CURRENT_USER\" or "HKEY_LOCAL_MACHINE\".
// A string value without the terminators the registry may store with it;
// nullopt when the key, the value or its string type is missing.
std::optional<std::wstring> readRegistryString(const std::wstring& key, const std::wstring& name,
                                               RegistryView view);

// A binary value as stored; nullopt when missing or of another type.
std::optional<std::vector<unsigned char>> readRegistryBinary(const std::wstring& key,
                                                             const std::wstring& name, RegistryView view);

}  // namespace davad::os
