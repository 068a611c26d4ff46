#include "platform/os/posix/simfile_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/os/sim.h"

namespace davad::os::sim {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A pipe is never waited on, a terminal never taken over.
constexpr int kFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kOwnerOnly = 0700;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0)
      close(m_fd);
  }
  Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }

 private:
  int m_fd;
};

RootFault faultOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode))
    return RootFault::Link;
  if (!S_ISDIR(info.st_mode))
    return RootFault::NotAFolder;
  if (info.st_uid != geteuid())
    return RootFault::Foreign;
  if ((info.st_mode & 0777) != kOwnerOnly)
    return RootFault::OpenToOthers;
  return RootFault::None;
}

// The root opened as itself, when it has no fault; made first when missing
// and `make` is set.
Descriptor openRoot(bool make) {
  const std::string path = root();
  Descriptor folder(open(path.c_str(), kFolderFlags));
  if (!folder.valid() && errno == ENOENT && make && mkdir(path.c_str(), kOwnerOnly) == 0) {
    folder = Descriptor(open(path.c_str(), kFolderFlags));
    // The mask of the process may have taken the owner's rights.
    struct stat info {};
    if (folder.valid() && fstat(folder.get(), &info) == 0 && info.st_uid == geteuid())
      fchmod(folder.get(), kOwnerOnly);
  }
  struct stat info {};
  if (!folder.valid() || fstat(folder.get(), &info) != 0 || faultOf(info) != RootFault::None)
    return Descriptor();
  return folder;
}

// The folder holding the last part of `name`, and that part.
struct Place {
  Descriptor folder;
  std::string leaf;
};

// A name that stays where it is put.
bool plainName(std::string_view part) {
  return !part.empty() && part != "." && part != "..";
}

std::optional<Place> placeOf(std::string_view name, bool make) {
  Descriptor folder = openRoot(make);
  if (!folder.valid())
    return std::nullopt;
  std::size_t start = 0;
  for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', start)) {
    const std::string part(name.substr(start, slash - start));
    if (!plainName(part))
      return std::nullopt;
    int fd = openat(folder.get(), part.c_str(), kFolderFlags);
    if (fd < 0 && errno == ENOENT && make && mkdirat(folder.get(), part.c_str(), kOwnerOnly) == 0)
      fd = openat(folder.get(), part.c_str(), kFolderFlags);
    if (fd < 0)
      return std::nullopt;
    folder = Descriptor(fd);
    start = slash + 1;
  }
  if (!plainName(name.substr(start)))
    return std::nullopt;
  return Place{std::move(folder), std::string(name.substr(start))};
}

// The regular file at `name`, opened with `flags`; nothing when anything
// else stands there.
Descriptor openRegular(std::string_view name, int flags) {
  const bool make = (flags & O_CREAT) != 0;
  const std::optional<Place> place = placeOf(name, make);
  if (!place)
    return Descriptor();
  Descriptor file(openat(place->folder.get(), place->leaf.c_str(), flags | kFileFlags, 0600));
  struct stat info {};
  if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return Descriptor();
  return file;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

RootFault rootFault() {
  struct stat info {};
  if (lstat(root().c_str(), &info) == 0)
    return faultOf(info);
  return openRoot(true).valid() ? RootFault::None : RootFault::Unmade;
}

std::optional<std::string> readFile(std::string_view name) {
  const Descriptor file = openRegular(name, O_RDONLY);
  if (!file.valid())
    return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kFileMaxBytes)
      return std::nullopt;
    if (got == 0)
      return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> readLines(std::string_view name) {
  std::vector<std::string> lines;
  const std::string text = readFile(name).value_or(std::string());
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); start < text.size(); end = text.find('\n', start)) {
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::optional<std::uint32_t> readNumber(std::string_view name) {
  const std::optional<std::string> text = readFile(name);
  if (!text || text->empty() || text->front() < '0' || text->front() > '9')
    return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(text->c_str(), &end, 10);
  if (errno != 0 || number > UINT32_MAX)
    return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

bool appendToFile(std::string_view name, std::string_view bytes) {
  const Descriptor file = openRegular(name, O_WRONLY | O_APPEND | O_CREAT);
  struct stat info {};
  if (!file.valid() || fstat(file.get(), &info) != 0)
    return false;
  if (info.st_size >= static_cast<off_t>(kFileMaxBytes) && ftruncate(file.get(), 0) != 0)
    return false;
  return writeAll(file.get(), bytes);
}

bool replaceFile(std::string_view name, std::string_view bytes) {
  const Descriptor file = openRegular(name, O_WRONLY | O_CREAT);
  return file.valid() && ftruncate(file.get(), 0) == 0 && writeAll(file.get(), bytes);
}

void writeNumber(std::string_view name, std::optional<std::uint32_t> number) {
  if (number)
    replaceFile(name, std::to_string(*number) + '\n');
  else
    removeFile(name);
}

void removeFile(std::string_view name) {
  if (const std::optional<Place> place = placeOf(name, false))
    unlinkat(place->folder.get(), place->leaf.c_str(), 0);
}

bool hasFile(std::string_view name) {
  const std::optional<Place> place = placeOf(name, false);
  struct stat info {};
  return place && fstatat(place->folder.get(), place->leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode);
}

}  // namespace davad::os::sim
