#include "gen/gen_common_p.h"

#include "model/dart_text.h"
#include "model/util_numbers.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace davad::gen {

const QStringList privateCidrs = {
    u"10.0.0.0/8"_s,    u"172.16.0.0/12"_s, u"192.168.0.0/16"_s, u"127.0.0.0/8"_s, u"169.254.0.0/16"_s,
    u"100.64.0.0/10"_s, u"fc00::/7"_s,      u"fe80::/10"_s,      u"::1/128"_s,
};

const QStringList localDomainRules = {
    u"domain:local"_s,
    u"domain:lan"_s,
    u"domain:home.arpa"_s,
    u"domain:localhost"_s,
};

const QStringList ruDomainSuffixes = {
    u"ru"_s, u"su"_s, u"xn--p1ai"_s, u"xn--p1acf"_s, u"xn--80adxhks"_s, u"davad"_s,
};

bool pinnedWithoutChainCheck(const TlsOptions& tls) {
  return tls.insecure && tls.pin && !tls.pin->isEmpty();
}

std::optional<QJsonArray> wgReserved(const QJsonValue& value) {
  if (!value.isArray() || value.toArray().size() != 3)
    return std::nullopt;
  QJsonArray bytes;
  for (const QJsonValue& element : value.toArray()) {
    const std::optional<int> byte = boundedIntValue(element, 0, 255);
    if (!byte)
      return std::nullopt;
    bytes.append(*byte);
  }
  return bytes;
}

int wgMtu(const QJsonValue& value, int fallback) {
  return boundedIntValue(value, 576, 9000).value_or(fallback);
}

std::optional<int> bandwidthMbps(const QJsonValue& value) {
  return boundedIntValue(value, 1, 100000);
}

std::optional<QString> normalizeFingerprint(const std::optional<QString>& fingerprint) {
  static const QSet<QString> known = {
      u"chrome"_s, u"firefox"_s, u"edge"_s,    u"safari"_s, u"360"_s,
      u"qq"_s,     u"ios"_s,     u"android"_s, u"random"_s, u"randomized"_s,
  };
  if (!fingerprint || fingerprint->isEmpty())
    return std::nullopt;
  const QString name = dart::toLower(*fingerprint);
  return known.contains(name) ? name : u"chrome"_s;
}

}  // namespace davad::gen
