#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace davad::gen {

// Cleans a whole Xray configuration that came from outside so that only where
// traffic goes remains; rules aimed at the replaced proxy inbounds are moved to
// `ownInboundTags`. Never fails.
void sanitizeForeignXrayConfig(QJsonObject& config, const QList<QString>& ownInboundTags);

}  // namespace davad::gen
