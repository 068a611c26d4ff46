#include "platform/os/folderpath.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include "platform/os/file.h"
#include "platform/os/folderpathhooks.h"
#include "platform/os/shared/pathtext.h"

namespace davad::os {

namespace {

#ifdef _WIN32
constexpr wchar_t kSeparator = L'\\';
#else
constexpr wchar_t kSeparator = L'/';
#endif

std::function<void(const std::wstring&)>& beforeCreate() {
  static std::function<void(const std::wstring&)> hook;
  return hook;
}

bool isSeparator(wchar_t c) {
#ifdef _WIN32
  return isPathSeparator(c);
#else
  return c == kSeparator;
#endif
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && isSeparator(folder.back()) ? folder + name : folder + kSeparator + name;
}

// The root of `path` ending in a separator, and where the names below it begin.
std::pair<std::wstring, std::size_t> rootOf(const std::wstring& path) {
#ifdef _WIN32
  const PathText text = readPathText(path);
  if (text.form == PathForm::Drive)
    return {text.path.substr(0, 2) + kSeparator, path.size() - text.path.size() + 2};
  if (text.form != PathForm::Share)
    return {};
  // "\\server\share" or "\\?\UNC\server\share": the server and the share make the root.
  std::size_t at = path[2] == L'?' || path[2] == L'.' ? 8 : 2;
  std::size_t end = at;
  for (int names = 0; names < 2 && end <= path.size(); ++names) {
    while (end < path.size() && !isSeparator(path[end]))
      ++end;
    if (names == 0)
      ++end;
  }
  if (end > path.size())
    return {};
  return {L"\\\\" + path.substr(at, end - at) + kSeparator, end};
#else
  if (path.empty() || path[0] != kSeparator)
    return {};
  return {std::wstring(1, kSeparator), 1};
#endif
}

PathAnswer stopped(PathState state, const std::wstring& entry, bool link, std::uint32_t error) {
  return {state, entry, link, error, {}};
}

// What stops a walk at the entry `path`, or Ready. A link passes only where
// `linksPass`, and then by its own owner and rights.
PathAnswer answerFor(const PathEntry& entry, const std::wstring& path, bool linksPass) {
  const bool link = entry.kind == EntryKind::Link;
  switch (entry.kind) {
    case EntryKind::Missing:
      return stopped(PathState::Missing, path, false, entry.error);
    case EntryKind::Other:
      return stopped(PathState::NotAFolder, path, false, 0);
    case EntryKind::Unreadable:
      return stopped(PathState::Unchecked, path, false, entry.error);
    case EntryKind::Link:
      if (!linksPass)
        return stopped(PathState::NotAFolder, path, true, 0);
      break;
    case EntryKind::Folder:
      break;
  }
  switch (entry.owner) {
    case FolderOwner::Own:
      return {};
    case FolderOwner::Foreign:
      return stopped(PathState::Foreign, path, link, 0);
    case FolderOwner::OpenToOthers:
      return stopped(PathState::OpenToOthers, path, link, 0);
    case FolderOwner::Unknown:
      break;
  }
  return stopped(PathState::Unchecked, path, link, entry.error);
}

// Looks at the entry `path`; with `make`, a missing folder is made first. A
// folder someone else made meanwhile is judged like any other.
PathAnswer judged(const std::wstring& path, PathRole role, bool make, bool linksPass, bool* sawLink) {
  PathEntry entry = inspectPathEntry(path, role);
  if (entry.kind == EntryKind::Missing && make) {
    if (beforeCreate())
      beforeCreate()(path);
    const std::uint32_t error = createFolder(path);
    entry = inspectPathEntry(path, role);
    if (entry.kind == EntryKind::Missing)
      return stopped(PathState::NotMade, path, false, error);
  }
  if (sawLink && entry.kind == EntryKind::Link)
    *sawLink = true;
  return answerFor(entry, path, linksPass);
}

#ifdef _WIN32
// Windows follows at most 63 reparse points on one path.
constexpr int kLinkLimit = 63;
constexpr std::uint32_t kTooManyLinks = 1921;  // ERROR_CANT_RESOLVE_FILENAME
#else
constexpr int kLinkLimit = 40;  // Linux's MAXSYMLINKS
constexpr std::uint32_t kTooManyLinks = ELOOP;
#endif

// The names of `path` from `start` on, as written: "." and ".." included.
std::vector<std::wstring> namesFrom(const std::wstring& path, std::size_t start) {
  std::vector<std::wstring> names;
  for (std::size_t at = start; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !isSeparator(path[end]))
      ++end;
    if (end > at)
      names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Whether a link's target is a whole path rather than one below the link's folder.
bool isWholePath(const std::wstring& target) {
#ifdef _WIN32
  return readPathText(target).form != PathForm::Other;
#else
  return !target.empty() && target[0] == kSeparator;
#endif
}

// The walk of a data folder's path as the system takes it: the folders from
// where it started down to where it stands, each judged before anything
// below it is looked at or made, and the names still to take.
class FolderWalk {
 public:
  // Starts at the root of the absolute `path`, judged.
  PathAnswer enter(const std::wstring& path) {
    const auto [root, start] = rootOf(path);
    if (root.empty())
      return stopped(PathState::Unchecked, path, false, 0);
    prepend(namesFrom(path, start));
    m_chain.clear();
    m_trustedStart = false;
#ifdef _WIN32
    // A drive that stands for another folder (subst, a mapped share) leads
    // there as a link does.
    if (readPathText(root).form == PathForm::Drive) {
      std::uint32_t error = 0;
      const std::wstring target = driveTarget(root.substr(0, 2), &error);
      if (error != 0)
        return stopped(PathState::Unchecked, root, true, error);
      if (!target.empty())
        return follow(root, target);
    }
#endif
    m_chain.push_back(root);
    return judged(root, PathRole::Root, false, true, nullptr);
  }

  // Starts at `folder`, taken on the system's word, not judged.
  void startAt(const std::wstring& folder, const std::vector<std::wstring>& names) {
    prepend(names);
    m_chain = {folder};
    m_trustedStart = true;
  }

  PathAnswer walk() {
    bool judgedAsOwn = false;
    while (!m_pending.empty()) {
      const std::wstring name = m_pending.front();
      m_pending.erase(m_pending.begin());
      judgedAsOwn = false;
      if (name == L".")
        continue;
      if (name == L"..") {
        if (PathAnswer answer = up(); answer.state != PathState::Ready)
          return answer;
        continue;
      }
      const std::wstring entry = joined(m_chain.back(), name);
      const PathRole role = namesLeft() ? PathRole::Above : PathRole::Own;
      bool link = false;
      if (PathAnswer answer = judged(entry, role, true, true, &link); answer.state != PathState::Ready)
        return answer;
      if (link) {
        std::uint32_t error = 0;
        const std::wstring target = linkTarget(entry, &error);
        if (target.empty())
          return stopped(PathState::Unchecked, entry, true, error);
        if (PathAnswer answer = follow(entry, target); answer.state != PathState::Ready)
          return answer;
        continue;
      }
      m_chain.push_back(entry);
      judgedAsOwn = role == PathRole::Own;
    }
    // Reached by "..", a link or a root: judged as the folder itself too.
    if (!judgedAsOwn) {
      if (PathAnswer answer = judged(m_chain.back(), PathRole::Own, false, false, nullptr);
          answer.state != PathState::Ready)
        return answer;
    }
    return {PathState::Ready, {}, false, 0, m_chain.back()};
  }

 private:
  void prepend(const std::vector<std::wstring>& names) {
    m_pending.insert(m_pending.begin(), names.begin(), names.end());
  }

  bool namesLeft() const {
    for (const std::wstring& name : m_pending) {
      if (name != L".")
        return true;
    }
    return false;
  }

  // Follows the link `entry` (already judged) to `target`: a whole path
  // from its root, else from the folder the link lies in.
  PathAnswer follow(const std::wstring& entry, const std::wstring& target) {
    if (++m_links > kLinkLimit)
      return stopped(PathState::Unchecked, entry, true, kTooManyLinks);
#ifdef _WIN32
    // "\name" is rooted on the drive the link lies on.
    if (!target.empty() && isSeparator(target[0]) && !isWholePath(target) && !m_chain.empty() &&
        readPathText(m_chain.front()).form == PathForm::Drive)
      return enter(m_chain.front().substr(0, 2) + target);
#endif
    if (isWholePath(target))
      return enter(target);
    prepend(namesFrom(target, 0));
    return {};
  }

  // ".." from where the walk stands: the folder above, already judged on
  // the way down; above the system's folder, the way there is judged first.
  PathAnswer up() {
    if (m_chain.size() > 1) {
      m_chain.pop_back();
      return {};
    }
    if (!m_trustedStart)
      return {};  // the root's ".." is the root
    const std::vector<std::wstring> way = splitPath(m_chain.front());
    if (way.size() < 2)
      return enter(m_chain.front());
    return enter(way[way.size() - 2]);
  }

  std::vector<std::wstring> m_chain;
  bool m_trustedStart = false;
  std::vector<std::wstring> m_pending;
  int m_links = 0;
};

// The names of `path` below `folder` when it lies there, else nothing.
std::optional<std::vector<std::wstring>> namesBelow(const std::wstring& path, const std::wstring& folder) {
  const std::vector<std::wstring> way = splitPath(folder);
  const std::vector<std::wstring> full = splitPath(path);
  if (way.empty() || full.size() < way.size() || !std::equal(way.begin(), way.end(), full.begin()))
    return std::nullopt;
  const auto [root, start] = rootOf(path);
  std::vector<std::wstring> names = namesFrom(path, start);
  names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(way.size() - 1));
  return names;
}

}  // namespace

std::vector<std::wstring> splitPath(const std::wstring& path) {
  const auto [root, start] = rootOf(path);
  if (root.empty())
    return {};
  std::vector<std::wstring> chain{root};
  for (const std::wstring& name : namesFrom(path, start))
    chain.push_back(joined(chain.back(), name));
  return chain;
}

PathAnswer prepareFolderPath(const std::wstring& path, const std::wstring& systemFolder) {
  std::uint32_t error = 0;
  const std::wstring absolute = absolutePath(path, &error);
  if (absolute.empty())
    return stopped(PathState::Unchecked, path, false, error);
  FolderWalk walk;
  const std::wstring system = systemFolder.empty() ? std::wstring() : absolutePath(systemFolder, &error);
  // The walk starts at the system's folder, or the nearest folder above it
  // that stands, as the system resolves it.
  if (!system.empty() && namesBelow(absolute, system)) {
    const std::vector<std::wstring> way = splitPath(system);
    for (std::size_t at = way.size(); at-- > 0;) {
      if (const std::wstring resolved = resolvedPath(way[at], &error); !resolved.empty()) {
        // In the form the rest of the walk writes ("C:\x", not "\\?\C:\x").
        const std::vector<std::wstring> plain = splitPath(resolved);
        walk.startAt(plain.empty() ? resolved : plain.back(), *namesBelow(absolute, way[at]));
        return walk.walk();
      }
    }
  }
  if (PathAnswer answer = walk.enter(absolute); answer.state != PathState::Ready)
    return answer;
  return walk.walk();
}

PathAnswer ownFolderBelow(const std::wstring& base, const std::vector<std::wstring>& parts, bool make) {
  std::wstring current = base;
  for (const std::wstring& part : parts) {
    current = joined(current, part);
    if (PathAnswer answer = judged(current, PathRole::Own, make, false, nullptr);
        answer.state != PathState::Ready)
      return answer;
  }
  return {};
}

void testhooks::setBeforeCreate(std::function<void(const std::wstring&)> hook) {
  beforeCreate() = std::move(hook);
}

}  // namespace davad::os
