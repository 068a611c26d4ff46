#include "platform/os/process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace davad::os {

namespace {

// The job holds pid file descriptors, so closing it never signals a process
// that merely reuses the pid of a member that already ended.
struct Job {
  std::vector<int> pidfds;
};

// Inodes of the IPv4 sockets listening on `port`, from the kernel's table.
std::set<std::string> listenerInodes(int port) {
  std::set<std::string> inodes;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // column titles
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode))
      continue;
    constexpr const char* kListen = "0A";
    const auto colon = local.find(':');
    if (state != kListen || colon == std::string::npos)
      continue;
    if (std::stoi(local.substr(colon + 1), nullptr, 16) == port)
      inodes.insert(inode);
  }
  return inodes;
}

}  // namespace

JobHandle createKillOnCloseJob() {
  return reinterpret_cast<JobHandle>(new Job);
}

bool addToJob(JobHandle job, std::int64_t pid) {
  if (job == 0)
    return false;
  const long fd = syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
  if (fd < 0)
    return false;
  // Members that already ended are dropped, so a long-lived job holds no stale descriptors.
  auto& fds = reinterpret_cast<Job*>(job)->pidfds;
  std::erase_if(fds, [](int member) {
    pollfd ended{member, POLLIN, 0};
    if (poll(&ended, 1, 0) <= 0)
      return false;
    close(member);
    return true;
  });
  fds.push_back(static_cast<int>(fd));
  return true;
}

void closeJob(JobHandle job) {
  if (job == 0)
    return;
  auto* j = reinterpret_cast<Job*>(job);
  for (int fd : j->pidfds) {
    syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    close(fd);
  }
  delete j;
}

bool ownsIpv4Listener(std::int64_t pid, int port) {
  if (pid <= 0 || port <= 0 || port > 65535)
    return false;
  const std::set<std::string> inodes = listenerInodes(port);
  if (inodes.empty())
    return false;
  const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fdDir.c_str());
  if (!dir)
    return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.')
      continue;
    char target[64];
    const std::string link = fdDir + '/' + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
      continue;
    const std::string text(target, static_cast<size_t>(n));
    constexpr std::string_view kPrefix = "socket:[";
    if (text.size() > kPrefix.size() + 1 && text.starts_with(kPrefix) &&
        inodes.count(text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1))) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

void dieWithParent(std::int64_t parentPid) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended between fork and prctl; then nobody would send the signal.
  if (getppid() != static_cast<pid_t>(parentPid))
    _exit(1);
}

const char* executableSuffix() {
  return "";
}

}  // namespace davad::os
