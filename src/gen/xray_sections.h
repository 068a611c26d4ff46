#pragma once

// Sections of a generated Xray configuration: the local mixed inbound, DNS and
// the statistics additions that the traffic monitor reads.

#include "gen/genenv.h"
#include "model/models.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace davad::gen {

QJsonObject sniffing();
// The local mixed listener "mixed-in"; with a login only when both credentials are set.
QJsonObject inbound(const AppSettings& settings);
// A DNS address in the forms Xray accepts, else the fallback.
QString xrayDns(const QString& server, const QString& fallback);
// The "dns" section; `domains` are the domain rules whose queries go to the direct server.
QJsonObject dnsConfig(const AppSettings& settings, const QStringList& domains);
// Adds the counters and the metrics listener when the environment has a metrics port.
void applyStats(QJsonObject& config, const GenEnv& env);

}  // namespace davad::gen
