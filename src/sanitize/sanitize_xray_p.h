#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace davad::detail {

// The Xray half of the sanitiser; `warnings` receives the paths of dropped keys.
bool sanitizeXray(QJsonObject& config, QString* error, QList<QString>* warnings);

}  // namespace davad::detail
