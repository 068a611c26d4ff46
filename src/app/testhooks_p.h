#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

#include "app/connstatus.h"

class QJsonObject;
class QNetworkProxy;
class QString;
class QUrl;

namespace davad {

class AppController;
struct ProcSpec;

// Seams for tests only; the product never calls these.
namespace testhooks {

// Replaces the connectivity-check URL of the controller; an empty URL restores the public one.
void setConnectivityCheckUrl(const QUrl& url);

// Told each time a reply's body collector has taken what the reply held, in
// one turn of the event loop: the bytes taken, and how many of the body's
// bytes still wait for their line to end. An empty function stops it.
void setReplyPieceObserver(std::function<void(qsizetype taken, qsizetype waiting)> observer);

// The controller's own steps that tests drive or read directly; views reach
// none of them.
struct ControllerSteps {
  static void setStatus(AppController& controller, ConnStatus status, const QString& text);
  static void addLog(AppController& controller, const QString& source, const QString& text);
  static void saveNow(AppController& controller);
  static void scheduleSave(AppController& controller);
  static void disconnectNow(AppController& controller);
  static bool scheduleReconnect(AppController& controller, const QString& reason);
  static void adoptServiceConnection(AppController& controller, const QJsonObject& tag);
  static void checkSubscriptionsDue(AppController& controller);
  static QNetworkProxy localProxy(const AppController& controller, int port);
  static QNetworkProxy requestProxy(const AppController& controller);
  static quint64 pingEpoch(const AppController& controller);
  // The query of the cores' versions started with the controller still runs.
  static bool versionQueryRunning(const AppController& controller);
  static std::optional<ProcSpec> buildProbe(const AppController& controller, const QString& id, int port);
};

}  // namespace testhooks

}  // namespace davad
