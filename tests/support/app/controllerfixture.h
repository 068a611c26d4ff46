#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "app/appcontroller.h"
#include "controllerworld.h"

namespace davad::test {

// A Shadowsocks server "Server <id>" that runs on Xray by default.
Profile storeProfile(const QString& id);

// Writes a store with the servers "a" and "b", "a" selected, a free mixed
// port and the given settings on top; returns the mixed port. The local login
// counts as settled, and as generated with `generatedLogin`.
int writeStore(const ControllerWorld& world, const QJsonObject& settings, bool generatedLogin = false);

// Whether a log line ends with `text`.
bool logHas(const AppController& controller, const QString& text);

// A service that greets as ready and answers start and stop at once.
FakeService& serviceUp(ControllerWorld& world);

// Puts the stand-in service executable beside the program, exiting with
// `exitCode`; its runs are recorded in serviceExeRuns.
void installServiceExe(const ControllerWorld& world, int exitCode);
// The arguments of each run of the stand-in service executable, in order.
QStringList serviceExeRuns(const ControllerWorld& world);

// The controller's timer `name` runs out now: it stops and its timeout is
// delivered; fails the test when its interval is not `intervalMs`.
void expire(const AppController& controller, const QString& name, int intervalMs);

}  // namespace davad::test
