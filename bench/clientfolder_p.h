#pragma once

// A data folder for a controller the benchmark builds in its own process.

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "platform/protecteddata.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace davad::bench {

// A temporary folder holding the client's data, its stand-in root and its
// service pipe, named to the client through the environment; the system
// proxy is left alone.
struct ClientFolder {
  ClientFolder() {
    qputenv("DAVAD_DATA_DIR", tmp.filePath(QStringLiteral("data")).toUtf8());
    qputenv("DAVAD_SIM_ROOT", tmp.filePath(QStringLiteral("sim")).toUtf8());
    qputenv("DAVAD_SERVICE_PIPE", tmp.filePath(QStringLiteral("service.sock")).toUtf8());
    qputenv("DAVAD_NO_SYSTEM_PROXY", "1");
    QDir().mkpath(tmp.filePath(QStringLiteral("data")));
  }

  // Puts `document` where the controller reads its store, sealed as the
  // client seals it.
  void writeStore(const StoreDocument& document) const {
    QFile file(tmp.filePath(QStringLiteral("data/store.dat")));
    if (file.open(QIODevice::WriteOnly))
      file.write(platform::protectData(storeJson(document)));
  }

  // A controller over the folder, its start-up work held back.
  static std::unique_ptr<AppController> makeController() {
    auto controller = std::make_unique<AppController>();
    if (auto* startup = controller->findChild<QTimer*>(QStringLiteral("startupTimer")))
      startup->stop();
    return controller;
  }

  QTemporaryDir tmp;
};

}  // namespace davad::bench
