#pragma once

#include <string>
#include <vector>

#include "platform/os/folderpath.h"

// The one walk of a path as the system takes it, from its root down: the
// data folder's judgement (os/folderpath.h) and the network question
// (os/netpath.h) both follow a path with it, each asking its own question
// of every entry met.
namespace davad::os {

// What a walk asks of the entries it meets. Each answer is Ready to go on,
// or what stops the walk there.
class WalkQuestion {
 public:
  virtual ~WalkQuestion() = default;
  // A link's target as it stands (a drive's too), before it is followed.
  virtual PathAnswer target(const std::wstring& text) = 0;
  // The root it enters.
  virtual PathAnswer root(const std::wstring& root) = 0;
  // A name below the folder where it stands, in `role`; `*link` is set when
  // the entry is a link, which the walk then follows.
  virtual PathAnswer name(const std::wstring& entry, PathRole role, bool* link) = 0;
  // The folder where it ends, when no name took it there as the last
  // (a "..", a link or a root did).
  virtual PathAnswer reached(const std::wstring& folder) = 0;
};

// Where the walk stands: the folders from where it started down to the
// current one, each asked about before anything below it is, and the names
// still to take. A link is followed up to the system's limit (past it the
// walk stops at the link with the system's error); ".." goes up from where
// the walk stands, unless the system takes those of a relative link's
// target by its text; a name the system reads otherwise alone stops the
// walk there with the system's error.
class FolderWalk {
 public:
  explicit FolderWalk(WalkQuestion& question) : m_question(question) {}

  // Starts at the root of the absolute `path`.
  PathAnswer enter(const std::wstring& path);
  // Starts at `folder`, taken on the system's word, not asked about.
  void startAt(const std::wstring& folder, const std::vector<std::wstring>& names);
  // Takes the names left; Ready carries the folder where it ends.
  PathAnswer walk();

 private:
  void prepend(const std::vector<std::wstring>& names);
  bool namesLeft() const;
  PathAnswer follow(const std::wstring& entry, const std::wstring& target);
  PathAnswer up();

  WalkQuestion& m_question;
  std::vector<std::wstring> m_chain;
  bool m_trustedStart = false;
  std::vector<std::wstring> m_pending;
  int m_links = 0;
};

// A path's text: the names of `path` from `start` on, as written ("." and
// ".." included), and `name` joined below `folder`.
std::vector<std::wstring> namesFrom(const std::wstring& path, std::size_t start);
std::wstring joined(const std::wstring& folder, const std::wstring& name);

PathAnswer stopped(PathState state, const std::wstring& entry, bool link, std::uint32_t error);

}  // namespace davad::os
