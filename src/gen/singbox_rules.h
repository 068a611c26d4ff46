#pragma once

// DNS servers and route rules of the sing-box configuration.

#include "gen/ruleitems.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace davad::gen {

// A DNS address as the user writes it ("local", "1.1.1.1", "tls://[::1]:853",
// "https://host/dns-query", ...) as a sing-box DNS server. Blank, "local" and
// "localhost" give the system resolver, which takes no detour.
QJsonObject dnsServer(const QString& address, const QString& tag, const std::optional<QString>& detour);

// Gives every server named by a host name a "domain_resolver": the direct
// server `directTag` when it is given by address, else an added direct
// resolver "dns-resolver" at 1.1.1.1.
void addDomainResolvers(QJsonArray& servers, const QString& directTag);

namespace detail {

// The route rule matching the domain and address items, with the action's keys
// added; no value when none of those lists holds anything.
std::optional<QJsonObject> routeRule(const RuleItems& items, const QJsonObject& action);

}  // namespace detail

}  // namespace davad::gen
