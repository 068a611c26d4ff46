#include "platform/os/netpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/os/posix/utf8_p.h"
#include "platform/os/shared/pathtext.h"

// The stand-in has no drives and no shares of its own: a share is a path or a
// link target that reads as one, and links are the system's symbolic links.
namespace davad::os {

namespace {

constexpr int kMaxLinks = 63;

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/')
    return path;
  char here[4096];
  if (!getcwd(here, sizeof here))
    return {};
  return std::string(here) + '/' + path;
}

// The target of the symbolic link `path`; nullopt when it is none.
std::optional<std::string> linkTarget(const std::string& path) {
  char target[4096];
  const ssize_t size = readlink(path.c_str(), target, sizeof target);
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target)
    return std::nullopt;
  const std::string text(target, static_cast<std::size_t>(size));
  if (text.front() == '/' || text.front() == '\\')
    return text;
  return path.substr(0, path.rfind('/') + 1) + text;
}

std::optional<std::string> firstLinkResolved(const std::string& full) {
  for (std::size_t end = full.find('/', 1);; end = full.find('/', end + 1)) {
    const std::string part = full.substr(0, end);
    struct stat status {};
    if (lstat(part.c_str(), &status) != 0)
      return std::nullopt;
    if (S_ISLNK(status.st_mode)) {
      if (const std::optional<std::string> target = linkTarget(part))
        return end == std::string::npos ? *target : *target + full.substr(end);
    }
    if (end == std::string::npos)
      return std::nullopt;
  }
}

}  // namespace

bool isNetworkPath(const std::wstring& path) {
  std::wstring current = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    const PathText text = readPathText(current);
    if (text.form == PathForm::Share || text.form == PathForm::Device)
      return true;
    if (text.form == PathForm::Drive || text.path.empty())
      return false;
    const std::optional<std::string> next = firstLinkResolved(absolute(utf8::fromWide(text.path)));
    if (!next)
      return false;
    current = utf8::toWide(*next);
  }
  return true;
}

}  // namespace davad::os
