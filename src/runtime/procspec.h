#pragma once

#include <QJsonObject>
#include <QString>

#include "model/corekind.h"

namespace davad {

// One core process to run. The field names are the JSON keys of each element
// of "processes" in the service's start command.
struct ProcSpec {
  CoreKind core = CoreKind::SingBox;
  QString role;        // "main" or "front"
  QJsonObject config;  // the complete core configuration
  int readyPort = 0;   // the process counts as started once it listens here; 0 or less: none
};

}  // namespace davad
