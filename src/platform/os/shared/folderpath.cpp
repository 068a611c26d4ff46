#include "platform/os/folderpath.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "platform/os/file.h"
#include "platform/os/folderpathhooks.h"
#include "platform/os/pathgrammar.h"
#include "platform/os/shared/folderwalk.h"

namespace davad::os {

namespace {

std::function<void(const std::wstring&)>& beforeCreate() {
  static std::function<void(const std::wstring&)> hook;
  return hook;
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

// The data folder's question: each entry judged by its role before anything
// below it is looked at or made; the folder reached judged as the data
// folder itself.
class Judgement : public WalkQuestion {
 public:
  PathAnswer target(const std::wstring&) override { return {}; }
  PathAnswer root(const std::wstring& root) override {
    return judged(root, PathRole::Root, false, true, nullptr);
  }
  PathAnswer name(const std::wstring& entry, PathRole role, bool* link) override {
    return judged(entry, role, true, true, link);
  }
  PathAnswer reached(const std::wstring& folder) override {
    return judged(folder, PathRole::Own, false, false, nullptr);
  }
};

// The names of `path` below `folder` when it lies there, else nothing.
std::optional<std::vector<std::wstring>> namesBelow(const std::wstring& path, const std::wstring& folder) {
  const std::vector<std::wstring> way = splitPath(folder);
  const std::vector<std::wstring> full = splitPath(path);
  if (way.empty() || full.size() < way.size() || !std::equal(way.begin(), way.end(), full.begin()))
    return std::nullopt;
  std::vector<std::wstring> names = namesFrom(path, rootOf(path).namesStart);
  names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(way.size() - 1));
  return names;
}

}  // namespace

std::vector<std::wstring> splitPath(const std::wstring& path) {
  const PathRoot root = rootOf(path);
  if (root.root.empty())
    return {};
  std::vector<std::wstring> chain{root.root};
  for (const std::wstring& name : namesFrom(path, root.namesStart))
    chain.push_back(joined(chain.back(), name));
  return chain;
}

PathAnswer prepareFolderPath(const std::wstring& path, const std::wstring& systemFolder) {
  std::uint32_t error = 0;
  const std::wstring absolute = absolutePath(path, &error);
  if (absolute.empty())
    return stopped(PathState::Unchecked, path, false, error);
  Judgement judgement;
  FolderWalk walk(judgement);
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
