#pragma once

#include <string>

namespace davad::os {

// What a path's text says before anything on disk is looked at.
enum class PathForm {
  Share,   // "\\server\share", "//server/share", "\\?\UNC\server\share"
  Volume,  // "\\?\Volume{…}" and what follows: a volume by its own name, mounted in a folder or not
  Device,  // any other "\\?\" or "\\.\" name: a pipe, a device
  Drive,   // "C:" and what follows, also after "\\?\" or "\\.\"
  Other,   // relative, or rooted on the current drive
};

struct PathText {
  PathForm form = PathForm::Other;
  // For Drive: the path without a "\\?\" or "\\.\" in front; else as given.
  std::wstring path;
};

PathText readPathText(const std::wstring& path);

bool isPathSeparator(wchar_t c);

}  // namespace davad::os
