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
  Root,   // the root of the path (a drive's, a volume's, a share's, the file system's): never renamed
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
// Windows: the owner is the user, SYSTEM, Administrators, TrustedInstaller
// or the Domain Admins of the user's domain; nobody else holds DELETE
// (meaningless on a root), WRITE_DAC or WRITE_OWNER, nor, on a folder
// above, FILE_DELETE_CHILD; a folder of role Own or a link grants no one
// else any right to change it; a share's root that the user may not open
// is the server's, and counts as the user's.
PathEntry inspectPathEntry(const std::wstring& path, PathRole role);
// The path with every link on it resolved, in a form whose root
// splitPath() reads; empty when it could not be, with the reason in `error`.
std::wstring resolvedPath(const std::wstring& path, std::uint32_t* error);
// `path` made absolute as the system makes it: POSIX puts the current
// folder in front of a relative path and leaves "." and ".." to the walk;
// Windows completes it as GetFullPathNameW does, which takes "." and ".."
// by the text. Empty when it could not be, with the reason in `error`.
std::wstring absolutePath(const std::wstring& path, std::uint32_t* error);
// What the link `path` names, as it stands in the link: absolute, or
// relative to the folder the link lies in (Windows: a junction's or a
// symbolic link's substitute name, "\??\" written "\\?\"). Empty when it
// could not be read, with the reason in `error`; on Windows also for a
// junction or a mount point on another machine, which names a folder of
// that machine's disks that its server follows (ERROR_NOT_SUPPORTED).
std::wstring linkTarget(const std::wstring& path, std::uint32_t* error);
// The folder the drive `drive` ("S:") stands for when it is no volume of its
// own: the folder of a `subst` ("C:\work"), the share of a mapped drive
// ("\\server\share"). Empty for a volume's own drive, and on POSIX; empty
// with the reason in `error` when it could not be told.
std::wstring driveTarget(const std::wstring& drive, std::uint32_t* error);

// The answer of a walk: Ready, or what stopped it and where.
enum class PathState { Ready, Missing, NotMade, NotAFolder, Foreign, OpenToOthers, Unchecked };
struct PathAnswer {
  PathState state = PathState::Ready;
  std::wstring entry;  // the entry that stopped it
  bool link = false;   // that entry is a link
  std::uint32_t error = 0;
  // When Ready: the folder as the system takes the path, absolute, with no
  // link and no "." or ".." on it.
  std::wstring folder;
};

// The absolute path `path` as its root (os/pathgrammar.h) followed by each
// folder below it ("/", "/a", "/a/b"; "C:\", "C:\a"; "\\server\share\", ...).
std::vector<std::wstring> splitPath(const std::wstring& path);

// The data folder `path`, walked as the system walks it: from the root
// down, each entry is judged before anything below it is looked at or made.
// A folder is judged by its role; a link by its own owner and rights, and
// then followed, the entries of what it names judged in their turn (links
// to links too, up to the system's limit); ".." goes up from where the
// walk stands (POSIX: in the folder a link led to; Windows takes those of
// a relative link's target by its text first); a drive that stands for
// another folder is followed like a link, and a volume mounted in a folder
// is a root of its own; a name ending in a space or a dot, which Windows
// reads as another where it ends a path, is refused with ERROR_INVALID_NAME.
// The folder itself must be the user's alone. Missing folders are made,
// each the user's alone from its creation (createFolder); nothing is made
// below an entry that fails. Windows: each entry is opened without "\\?\",
// as the client's own calls (os/file.h, os/lock.h) open the files in it,
// so past MAX_PATH (the client does not opt into longer paths) the system
// refuses the entry and the walk stops there with the system's error.
// `systemFolder`, when given, is a folder the system names as the user's,
// and `path` lies in it: the walk starts there as the system resolves it,
// and what lies above it is not judged.
PathAnswer prepareFolderPath(const std::wstring& path, const std::wstring& systemFolder = {});
// A work folder `parts` below `base` (taken as it is, a link included):
// each folder from below `base` down to the last part must be a real folder
// of the user's alone; a link there blocks it like a file. With `make`,
// missing folders are made as above; a folder made meanwhile by someone
// else is judged like any other.
PathAnswer ownFolderBelow(const std::wstring& base, const std::vector<std::wstring>& parts, bool make);

}  // namespace davad::os
