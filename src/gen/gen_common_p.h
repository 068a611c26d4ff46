#pragma once

// Tables and value readers shared by the sing-box and the Xray generators.

#include "model/models.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace davad::gen {

// Networks sent directly unless routing is "global".
extern const QStringList privateCidrs;
// Local name spaces sent directly unless routing is "global", already as Xray domain matchers.
extern const QStringList localDomainRules;
// Top-level domains "bypass-ru" sends directly: bare labels, Punycode, no matcher prefix.
extern const QStringList ruDomainSuffixes;

// Chain check off but a certificate pinned: only this certificate is to be trusted.
bool pinnedWithoutChainCheck(const TlsOptions& tls);

// The three WireGuard reserved bytes, or no value unless exactly three numbers 0..255.
std::optional<QJsonArray> wgReserved(const QJsonValue& value);
// A WireGuard MTU from 576 to 9000, else the fallback.
int wgMtu(const QJsonValue& value, int fallback);
// A bandwidth from 1 to 100000 Mbit/s.
std::optional<int> bandwidthMbps(const QJsonValue& value);
// A uTLS fingerprint name the cores know; unknown names become "chrome", an empty one no value.
std::optional<QString> normalizeFingerprint(const std::optional<QString>& fingerprint);

}  // namespace davad::gen
