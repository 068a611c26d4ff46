#include <QThread>

#include "app/appcontroller.h"
#include "app/testhooks_p.h"
#include "runtime/procspec.h"

namespace davad::testhooks {

void ControllerSteps::setStatus(AppController& controller, ConnStatus status, const QString& text) {
  controller.setStatus(status, text);
}

void ControllerSteps::addLog(AppController& controller, const QString& source, const QString& text) {
  controller.addLog(source, text);
}

void ControllerSteps::saveNow(AppController& controller) {
  controller.saveNow();
}

void ControllerSteps::scheduleSave(AppController& controller) {
  controller.scheduleSave();
}

void ControllerSteps::disconnectNow(AppController& controller) {
  controller.disconnectNow();
}

bool ControllerSteps::scheduleReconnect(AppController& controller, const QString& reason) {
  return controller.scheduleReconnect(reason);
}

void ControllerSteps::adoptServiceConnection(AppController& controller, const QJsonObject& tag) {
  controller.adoptServiceConnection(tag);
}

void ControllerSteps::checkSubscriptionsDue(AppController& controller) {
  controller.checkSubscriptionsDue();
}

QNetworkProxy ControllerSteps::localProxy(const AppController& controller, int port) {
  return controller.localProxy(port);
}

QNetworkProxy ControllerSteps::requestProxy(const AppController& controller) {
  return controller.requestProxy();
}

quint64 ControllerSteps::pingEpoch(const AppController& controller) {
  return controller.pingEpoch();
}

bool ControllerSteps::versionQueryRunning(const AppController& controller) {
  return controller.m_versionThread && !controller.m_versionThread->isFinished();
}

std::optional<ProcSpec> ControllerSteps::buildProbe(const AppController& controller, const QString& id,
                                                    int port) {
  return controller.buildProbe(id, port);
}

}  // namespace davad::testhooks
