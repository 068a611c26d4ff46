#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether the client's folders can be replaced by someone else: the data
// folder with every folder and link on its path, and the work folders in it.
// The walks are the same on every system; each entry is judged by the
// system's own calls.
namespace davad::os {

// Whether an entry of the path is safe from others.
enum class FolderOwner {
  Own,           // nobody but the user, or an account that could take anything of the user's anyway
  Foreign,       // another user's
  OpenToOthers,  // the user's, but others may replace it or (for the folder itself) change its entries
  Unknown,       // it could not be told
};

// Where an entry stands on the path it is judged for.
enum class PathRole {
  Root,   // the root of the path: a drive's or the file system's, which no one can rename
  Above,  // a folder above the one the client keeps files in
  Own,    // the folder the client keeps files in (the data folder, a work folder)
};

enum class EntryKind {
  Missing,     // nothing stands at the name
  Folder,      // a real folder
  Link,        // a symbolic link or a junction, judged by itself, not by what it names
  Other,       // a file, a pipe, a device
  Unreadable,  // it could not be told
};

struct PathEntry {
  EntryKind kind = EntryKind::Unreadable;
  // For a folder or a link: Own when nobody but the user (or an account
  // that could take anything of the user's anyway) may replace it, or, for
  // a folder of role Own, change its entries.
  FolderOwner owner = FolderOwner::Unknown;
  std::uint32_t error = 0;  // the system's error code when it could not be told
};

// Looks at the entry `path` itself, a link never followed. POSIX: a folder
// above is the user's or root's and writable by no one else unless its
// sticky bit keeps others from renaming what is not theirs; a folder of role
// Own is the user's and writable by no one else; a link counts by its owner.
// Windows: the owner is the user, SYSTEM, Administrators or TrustedInstaller;
// nobody else holds DELETE (meaningless on a root), WRITE_DAC or
// WRITE_OWNER, nor, on a folder above, FILE_DELETE_CHILD; a folder of role
// Own or a link grants no one else any right to change it.
PathEntry inspectPathEntry(const std::wstring& path, PathRole role);
// The path with every link on it resolved, in a form whose root
// splitPath() reads; empty when it could not be, with the reason in `error`.
std::wstring resolvedPath(const std::wstring& path, std::uint32_t* error);

// The answer of a walk: Ready, or what stopped it and where.
enum class PathState { Ready, Missing, NotMade, NotAFolder, Foreign, OpenToOthers, Unchecked };
struct PathAnswer {
  PathState state = PathState::Ready;
  std::wstring entry;  // the entry that stopped it
  bool link = false;   // that entry is a link
  std::uint32_t error = 0;
};

// The absolute path `path` as its root followed by each folder below it
// ("/", "/a", "/a/b"; "C:\", "C:\a"; "\\server\share\", ...).
std::vector<std::wstring> splitPath(const std::wstring& path);

// The data folder `path` (absolute): every folder and link from the root
// down to it must be such that nobody but the user can replace it, and the
// folder itself must be the user's alone; a link is followed and its
// target's path judged as well. Missing folders are made, each the user's
// alone from its creation (createFolder); nothing is made below an entry
// that fails.
PathAnswer prepareFolderPath(const std::wstring& path);
// A work folder `parts` below `base` (taken as it is, a link included):
// each folder from below `base` down to the last part must be a real folder
// of the user's alone; a link there blocks it like a file. With `make`,
// missing folders are made as above; a folder made meanwhile by someone
// else is judged like any other.
PathAnswer ownFolderBelow(const std::wstring& base, const std::vector<std::wstring>& parts, bool make);

}  // namespace davad::os
