#pragma once

#include <QString>

#include "app/serviceop.h"

namespace davad {
class AppController;
}

namespace davad::ui {

// What the pages know of the privileged service when they offer it: the home
// page's button and the settings page's card.
struct ServiceFacts {
  bool available = false;  // installed and answering on its pipe
  bool installed = false;
  ServiceOp op = ServiceOp::None;
  bool outdated = false;  // answering with a version other than the application's
  QString version;        // the running service's, empty when it reports none
  QString appVersion;
  bool tun = false;         // the chosen mode needs the service
  bool elevated = false;    // the program can run "tun" on its own
  bool connecting = false;  // the controller may be waiting for the installed service
};

ServiceFacts serviceFacts(const AppController& controller);

}  // namespace davad::ui
