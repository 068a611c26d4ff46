#pragma once

#include "model/corekind.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace davad {

// Allow-list filter run over every configuration before the client starts a
// core with it. Cleans `config` in place; returns false, with one Russian
// message in `*error` (when given), when the configuration must not run.
// `appDir` is the only folder a sing-box rule-set file may come from;
// `warnings` receives the paths of keys the Xray half drops.
bool sanitizeConfig(CoreKind kind, QJsonObject& config, const QString& appDir, QString* error,
                    QList<QString>* warnings);

}  // namespace davad
