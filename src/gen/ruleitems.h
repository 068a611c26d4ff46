#pragma once

// The user's rule lists and the server names of a profile, as the generators
// of both cores consume them.

#include "model/models.h"

#include <QStringList>

namespace davad {

namespace gen {

// One rule list split by kind; every list keeps the input order and may hold duplicates.
struct RuleItems {
  QStringList domainSuffix;
  QStringList domainFull;
  QStringList domainKeyword;
  QStringList domainRegex;
  QStringList ipCidr;
  QStringList geosite;
  QStringList geoip;

  bool operator==(const RuleItems&) const = default;
};

// One rule a line; blank lines, "#" comments and lines that reduce to nothing are dropped.
RuleItems parseRuleItems(const QStringList& lines);

}  // namespace gen

// The distinct host names (no IP literals) of the servers the profile connects
// to, sorted; empty for a ready-made sing-box item.
QStringList profileServerHosts(const Profile& profile);

}  // namespace davad
