#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "model/corekind.h"

// Adapting a finished core configuration to leave through one network interface.
namespace davad::probe {

// Binds every proxy outbound of an Xray configuration to `interfaceName` with
// IPv4 resolution, and has the operating system resolve the proxy servers'
// own host names (a first DNS server pinned to "localhost") when the
// configuration has DNS servers. sing-box configurations and an empty name
// leave the configuration unchanged.
void bindToInterface(CoreKind kind, QJsonObject& config, const QString& interfaceName);

// The server host names of Xray outbounds, in order of first appearance; IP
// addresses and ports are left out.
QStringList serverDomains(const QJsonArray& outbounds);

}  // namespace davad::probe
