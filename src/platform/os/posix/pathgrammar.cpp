#include "platform/os/pathgrammar.h"

#include <cerrno>

// One root, one separator, links as the kernel takes them; no drives here.
namespace davad::os {

wchar_t pathSeparator() {
  return L'/';
}

bool separatesNames(wchar_t c) {
  return c == L'/';
}

PathRoot rootOf(const std::wstring& path) {
  if (path.empty() || path[0] != L'/')
    return {};
  return {L"/", 1};
}

bool isWholePath(const std::wstring& target) {
  return !target.empty() && target[0] == L'/';
}

std::wstring rootedOnLinkRoot(const std::wstring&, const std::wstring&) {
  return {};
}

bool takesTargetDotsByText() {
  return false;
}

std::uint32_t lastNameError(const std::wstring&) {
  return 0;
}

LinkLimit linkLimit() {
  return {40, ELOOP};  // Linux's MAXSYMLINKS
}

std::wstring rootTarget(const std::wstring&, std::uint32_t* error) {
  *error = 0;
  return {};
}

bool isRemoteRoot(const std::wstring&) {
  return false;
}

}  // namespace davad::os
