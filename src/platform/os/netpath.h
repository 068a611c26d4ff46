#pragma once

#include <string>

namespace davad::os {

// Whether opening `path` may wait for the network: a share ("\\server\share",
// "\\?\UNC\..."), a drive mapped to one, or a system name other than a drive
// ("\\.\pipe\..."). Judged on the full path with every link resolved (a
// relative path against the working folder, a link to a share in any parent
// folder), reading links without following them: nothing on a share is
// touched. The path is followed as the data folder's is (os/shared/folderwalk.h);
// a link that cannot be followed (past the system's limit, unreadable), or
// a name the walk cannot ask about alone (os/pathgrammar.h), counts as
// network.
bool isNetworkPath(const std::wstring& path);

}  // namespace davad::os
