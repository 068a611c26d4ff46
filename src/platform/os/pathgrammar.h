#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How this system writes and reads a path, and where it takes a link: all
// that the one walk of a path (os/shared/folderwalk.h) asks of a system, so
// that every system compiles the same walk.
namespace davad::os {

// The separator the system writes between names, and whether `c` is one.
wchar_t pathSeparator();
bool separatesNames(wchar_t c);

// The root of the absolute `path`, ending in a separator, and where the
// names below it begin: "/" on POSIX; "C:\", "\\server\share\" or
// "\\?\Volume{…}\" on Windows. An empty root when `path` is not absolute.
struct PathRoot {
  std::wstring root;
  std::size_t namesStart = 0;
};
PathRoot rootOf(const std::wstring& path);

// Whether a link's target is a whole path, taken from its own root, rather
// than names below the folder the link lies in.
bool isWholePath(const std::wstring& target);
// A target rooted on the root of the folder `linkFolder` the link lies in
// (Windows: "\name"), made whole; empty for any other target.
std::wstring rootedOnLinkRoot(const std::wstring& target, const std::wstring& linkFolder);
// Whether "." and ".." in a relative link's target are taken by its text
// before any of its names is followed (Windows), rather than one by one
// from where the walk stands (POSIX).
bool takesTargetDotsByText();

// The system's error for a name the walk cannot ask about alone: opened as
// the last name of a path, it names another entry than it does inside one
// (Windows: a name ending in a space or a dot, which the system trims from
// a path's last name only). 0 for any other name.
std::uint32_t lastNameError(const std::wstring& name);

// How many links the system follows on one path, and its error past them.
struct LinkLimit {
  int links;
  std::uint32_t error;
};
LinkLimit linkLimit();

// The folder the root `root` stands for when it is a drive that stands for
// another folder (Windows: a subst, a mapped share); empty for a root of its
// own, and empty with the reason in `error` when it could not be told.
std::wstring rootTarget(const std::wstring& root, std::uint32_t* error);

// Whether what lies below the root `root` is on another machine: a share,
// or a drive the system calls remote.
bool isRemoteRoot(const std::wstring& root);

}  // namespace davad::os
