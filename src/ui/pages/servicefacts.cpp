#include "ui/pages/servicefacts.h"

#include "app/appcontroller.h"

namespace davad::ui {

ServiceFacts serviceFacts(const AppController& controller) {
  ServiceFacts facts;
  facts.available = controller.serviceAvailable();
  facts.installed = controller.serviceInstalled();
  facts.op = controller.serviceOp();
  facts.outdated = controller.serviceOutdated();
  facts.version = controller.serviceVersion();
  facts.appVersion = controller.deviceInfo().appVersion;
  facts.tun = controller.settings().mode == connmode::tun;
  facts.elevated = controller.elevated();
  facts.connecting = controller.status() == ConnStatus::Connecting;
  return facts;
}

}  // namespace davad::ui
