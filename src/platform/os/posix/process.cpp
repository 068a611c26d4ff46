#include "platform/os/process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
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

using Inodes = std::set<unsigned long>;

enum class Reply { More, Done, Failed };

// What one message of the kernel's answer says; a listener on `port` it names
// goes into `found`. A socket message too short for its body spoils the
// answer, as an error does.
Reply readReply(const nlmsghdr& message, int port, Inodes& found) {
  switch (message.nlmsg_type) {
    case NLMSG_DONE:
      return Reply::Done;
    case NLMSG_ERROR:
      return Reply::Failed;
    case SOCK_DIAG_BY_FAMILY:
      break;
    default:
      return Reply::More;
  }
  // The body follows the aligned header (NLMSG_DATA, without its C cast).
  constexpr std::size_t kBodyAt = NLMSG_ALIGN(sizeof(nlmsghdr));
  if (message.nlmsg_len < kBodyAt + sizeof(inet_diag_msg))
    return Reply::Failed;
  const auto* socket =
      reinterpret_cast<const inet_diag_msg*>(reinterpret_cast<const char*>(&message) + kBodyAt);
  if (socket->idiag_state == TCP_LISTEN && ntohs(socket->id.idiag_sport) == port)
    found.insert(socket->idiag_inode);
  return Reply::More;
}

// The inodes the kernel's answer on `fd` names, up to its end; nothing when
// the answer fails or breaks off.
std::optional<Inodes> readListenerAnswer(int fd, int port) {
  Inodes found;
  alignas(nlmsghdr) char buffer[16384];
  for (;;) {
    ssize_t length = recv(fd, buffer, sizeof buffer, 0);
    if (length <= 0)
      return std::nullopt;
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
      switch (readReply(*message, port, found)) {
        case Reply::Done:
          return found;
        case Reply::Failed:
          return std::nullopt;
        case Reply::More:
          break;
      }
    }
  }
}

// Inodes of the IPv4 TCP sockets listening on `port`, asked of the kernel for
// listeners on that port alone; nothing when it cannot answer.
std::optional<Inodes> askedListenerInodes(int port) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0)
    return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  ask.request.idiag_states = 1U << TCP_LISTEN;
  ask.request.id.idiag_sport = htons(static_cast<std::uint16_t>(port));
  std::optional<Inodes> inodes;
  if (send(fd, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask))
    inodes = readListenerAnswer(fd, port);
  close(fd);
  return inodes;
}

// The same from the whole table the kernel shows in /proc, for a kernel that
// does not answer socket questions.
Inodes tableListenerInodes(int port) {
  Inodes inodes;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // column titles
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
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
  std::optional<Inodes> asked = askedListenerInodes(port);
  const Inodes inodes = asked ? std::move(*asked) : tableListenerInodes(port);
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
    target[n] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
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
