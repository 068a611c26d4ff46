#include "platform/os/shared/folderwalk.h"

#include "platform/os/pathgrammar.h"

namespace davad::os {

namespace {

// `names` with each "." left out and each ".." taking the name before it
// away; a ".." with none before it is kept, to go up from the link's folder.
std::vector<std::wstring> dotsTakenByText(const std::vector<std::wstring>& names) {
  std::vector<std::wstring> kept;
  for (const std::wstring& name : names) {
    if (name == L".")
      continue;
    if (name == L".." && !kept.empty() && kept.back() != L"..")
      kept.pop_back();
    else
      kept.push_back(name);
  }
  return kept;
}

}  // namespace

std::vector<std::wstring> namesFrom(const std::wstring& path, std::size_t start) {
  std::vector<std::wstring> names;
  for (std::size_t at = start; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !separatesNames(path[end]))
      ++end;
    if (end > at)
      names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && separatesNames(folder.back()) ? folder + name : folder + pathSeparator() + name;
}

PathAnswer stopped(PathState state, const std::wstring& entry, bool link, std::uint32_t error) {
  return {state, entry, link, error, {}};
}

PathAnswer FolderWalk::enter(const std::wstring& path) {
  const PathRoot root = rootOf(path);
  if (root.root.empty())
    return stopped(PathState::Unchecked, path, false, 0);
  prepend(namesFrom(path, root.namesStart));
  m_chain.clear();
  m_trustedStart = false;
  std::uint32_t error = 0;
  const std::wstring target = rootTarget(root.root, &error);
  if (error != 0)
    return stopped(PathState::Unchecked, root.root, true, error);
  if (!target.empty())
    return follow(root.root, target);
  m_chain.push_back(root.root);
  return m_question.root(root.root);
}

void FolderWalk::startAt(const std::wstring& folder, const std::vector<std::wstring>& names) {
  prepend(names);
  m_chain = {folder};
  m_trustedStart = true;
}

PathAnswer FolderWalk::walk() {
  bool endedOnName = false;
  while (!m_pending.empty()) {
    const std::wstring name = m_pending.front();
    m_pending.erase(m_pending.begin());
    endedOnName = false;
    if (name == L".")
      continue;
    if (name == L"..") {
      if (PathAnswer answer = up(); answer.state != PathState::Ready)
        return answer;
      continue;
    }
    const std::wstring entry = joined(m_chain.back(), name);
    // Asked about alone, such a name would be read as another entry.
    if (const std::uint32_t error = lastNameError(name); error != 0)
      return stopped(PathState::Unchecked, entry, false, error);
    const PathRole role = namesLeft() ? PathRole::Above : PathRole::Own;
    bool link = false;
    if (PathAnswer answer = m_question.name(entry, role, &link); answer.state != PathState::Ready)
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
    endedOnName = role == PathRole::Own;
  }
  if (!endedOnName) {
    if (PathAnswer answer = m_question.reached(m_chain.back()); answer.state != PathState::Ready)
      return answer;
  }
  return {PathState::Ready, {}, false, 0, m_chain.back()};
}

void FolderWalk::prepend(const std::vector<std::wstring>& names) {
  m_pending.insert(m_pending.begin(), names.begin(), names.end());
}

bool FolderWalk::namesLeft() const {
  for (const std::wstring& name : m_pending) {
    if (name != L".")
      return true;
  }
  return false;
}

// Follows the link `entry` (already asked about) to `target`: a whole path
// from its root, else from the folder the link lies in.
PathAnswer FolderWalk::follow(const std::wstring& entry, const std::wstring& target) {
  const LinkLimit limit = linkLimit();
  if (++m_links > limit.links)
    return stopped(PathState::Unchecked, entry, true, limit.error);
  if (PathAnswer answer = m_question.target(target); answer.state != PathState::Ready)
    return answer;
  if (const std::wstring rooted = rootedOnLinkRoot(target, entry); !rooted.empty())
    return enter(rooted);
  if (isWholePath(target))
    return enter(target);
  const std::vector<std::wstring> names = namesFrom(target, 0);
  prepend(takesTargetDotsByText() ? dotsTakenByText(names) : names);
  return {};
}

// ".." from where the walk stands: the folder above, already asked about
// on the way down; above the system's folder, the way there is walked first.
PathAnswer FolderWalk::up() {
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

}  // namespace davad::os
