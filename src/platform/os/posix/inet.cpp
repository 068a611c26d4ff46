#include "platform/os/inet.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/os/simcontrol.h"

namespace davad::os {

namespace {

std::string announcementLogPath() {
  return sim::root() + "/proxy-announcements.log";
}

}  // namespace

void announceProxySettingsChanged() {
  mkdir(sim::root().c_str(), 0700);
  std::ofstream log(announcementLogPath(), std::ios::app);
  log << "settings-changed\nrefresh\n";
}

std::vector<std::string> sim::proxyAnnouncements() {
  std::vector<std::string> lines;
  std::ifstream log(announcementLogPath());
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  return lines;
}

void sim::clearProxyAnnouncements() {
  std::remove(announcementLogPath().c_str());
}

}  // namespace davad::os
