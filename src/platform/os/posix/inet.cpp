#include "platform/os/inet.h"

#include "platform/os/posix/simfile_p.h"
#include "platform/os/simcontrol.h"

namespace davad::os {

void announceProxySettingsChanged() {
  sim::appendToFile(sim::kProxyAnnouncements, "settings-changed\nrefresh\n");
}

std::vector<std::string> sim::proxyAnnouncements() {
  return readLines(kProxyAnnouncements);
}

void sim::clearProxyAnnouncements() {
  removeFile(kProxyAnnouncements);
}

}  // namespace davad::os
