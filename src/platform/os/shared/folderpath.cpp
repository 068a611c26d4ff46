#include "platform/os/folderpath.h"

#include <functional>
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

// What stops a walk at the entry `path`, or Ready. A link passes only where
// `linksPass`, and then by its own owner and rights.
PathAnswer answerFor(const PathEntry& entry, const std::wstring& path, bool linksPass) {
  const bool link = entry.kind == EntryKind::Link;
  switch (entry.kind) {
    case EntryKind::Missing:
      return {PathState::Missing, path, false, entry.error};
    case EntryKind::Other:
      return {PathState::NotAFolder, path, false, 0};
    case EntryKind::Unreadable:
      return {PathState::Unchecked, path, false, entry.error};
    case EntryKind::Link:
      if (!linksPass)
        return {PathState::NotAFolder, path, true, 0};
      break;
    case EntryKind::Folder:
      break;
  }
  switch (entry.owner) {
    case FolderOwner::Own:
      return {};
    case FolderOwner::Foreign:
      return {PathState::Foreign, path, link, 0};
    case FolderOwner::OpenToOthers:
      return {PathState::OpenToOthers, path, link, 0};
    case FolderOwner::Unknown:
      break;
  }
  return {PathState::Unchecked, path, link, entry.error};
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
      return {PathState::NotMade, path, false, error};
  }
  if (sawLink && entry.kind == EntryKind::Link)
    *sawLink = true;
  return answerFor(entry, path, linksPass);
}

PathAnswer judgedChain(const std::vector<std::wstring>& chain, bool make, bool* sawLink) {
  if (chain.empty())
    return {PathState::Unchecked, {}, false, 0};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const PathRole role = i + 1 == chain.size() ? PathRole::Own : i == 0 ? PathRole::Root : PathRole::Above;
    if (PathAnswer answer = judged(chain[i], role, make, true, sawLink); answer.state != PathState::Ready)
      return answer;
  }
  return {};
}

}  // namespace

std::vector<std::wstring> splitPath(const std::wstring& path) {
  const auto [root, start] = rootOf(path);
  if (root.empty())
    return {};
  std::vector<std::wstring> chain{root};
  std::size_t at = start;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !isSeparator(path[end]))
      ++end;
    if (end > at)
      chain.push_back(joined(chain.back(), path.substr(at, end - at)));
    at = end + 1;
  }
  return chain;
}

PathAnswer prepareFolderPath(const std::wstring& path) {
  bool sawLink = false;
  if (PathAnswer answer = judgedChain(splitPath(path), true, &sawLink); answer.state != PathState::Ready)
    return answer;
  if (!sawLink)
    return {};
  // Whoever could replace a folder on the way to where a link leads could
  // lead the client's files elsewhere just as well.
  std::uint32_t error = 0;
  const std::wstring target = resolvedPath(path, &error);
  if (target.empty())
    return {PathState::Unchecked, path, true, error};
  return judgedChain(splitPath(target), false, nullptr);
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
