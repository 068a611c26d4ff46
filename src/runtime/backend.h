#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "runtime/procspec.h"

namespace davad {

// Runs the core processes of one connection, inside the client or in the
// privileged service. The tag is the connection's ConnectionTag: "profileId",
// "core", "mode", "mixedPort", "stats", "clashPort", "clashSecret",
// "metricsPort", "iface" and "since".
class Backend : public QObject {
  Q_OBJECT

 public:
  explicit Backend(QObject* parent = nullptr) : QObject(parent) {}

  virtual void start(const QList<ProcSpec>& processes, const QJsonObject& tag) = 0;
  // Every stop ends in exactly one `stopped`.
  virtual void stop() = 0;

 Q_SIGNALS:
  void started();
  void failed(const QString& error);
  void stopped();
  void logLine(const QString& source, const QString& text);
};

}  // namespace davad
