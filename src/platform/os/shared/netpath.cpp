#include "platform/os/netpath.h"

#include "platform/os/pathgrammar.h"
#include "platform/os/shared/folderwalk.h"
#include "platform/os/shared/pathtext.h"

namespace davad::os {

namespace {

// The network question: the path followed as the data folder's is, link by
// link, until it stands on a share or reaches what it names. Nothing is
// judged, made or opened below a share.
class ShareSearch : public WalkQuestion {
 public:
  bool found() const { return m_found; }

  // A text that reads as a share or a system name is the network's, on
  // every system: the POSIX stand-in has no shares but such texts.
  PathAnswer target(const std::wstring& text) override {
    const PathForm form = readPathText(text).form;
    return form == PathForm::Share || form == PathForm::Device ? onShare(text) : PathAnswer{};
  }
  PathAnswer root(const std::wstring& root) override {
    return isRemoteRoot(root) ? onShare(root) : PathAnswer{};
  }
  // Below a file, or what is missing or unreadable, no link leads anywhere.
  PathAnswer name(const std::wstring& entry, PathRole role, bool* link) override {
    const PathEntry seen = inspectPathEntry(entry, role);
    if (seen.kind == EntryKind::Link)
      *link = true;
    if (seen.kind == EntryKind::Link || seen.kind == EntryKind::Folder)
      return {};
    return stopped(PathState::Missing, entry, false, seen.error);
  }
  PathAnswer reached(const std::wstring&) override { return {}; }

 private:
  PathAnswer onShare(const std::wstring& where) {
    m_found = true;
    return stopped(PathState::Unchecked, where, false, 0);
  }

  bool m_found = false;
};

}  // namespace

bool isNetworkPath(const std::wstring& path) {
  if (path.empty())
    return false;
  ShareSearch search;
  if (search.target(path).state != PathState::Ready)
    return true;
  std::uint32_t error = 0;
  const std::wstring absolute = absolutePath(path, &error);
  if (absolute.empty())
    return false;
  FolderWalk walk(search);
  PathAnswer answer = walk.enter(absolute);
  if (answer.state == PathState::Ready)
    answer = walk.walk();
  // What could not be followed (a link one too many or unreadable, a name
  // the system reads otherwise alone) may lead anywhere.
  return search.found() || answer.state == PathState::Unchecked;
}

}  // namespace davad::os
