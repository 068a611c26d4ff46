#include "app/tunadapt.h"

#include <QJsonArray>

namespace davad {

void addTunRejectRule(QJsonObject& config) {
  QJsonObject route = config.value(QStringLiteral("route")).toObject();
  QJsonArray rules = route.value(QStringLiteral("rules")).toArray();
  qsizetype at = rules.size();
  for (qsizetype i = 0; i < rules.size(); ++i) {
    if (rules.at(i).toObject().value(QStringLiteral("action")).toString() == QLatin1String("hijack-dns")) {
      at = i + 1;
      break;
    }
  }
  rules.insert(at, QJsonObject{{QStringLiteral("ip_cidr"), QJsonArray{QStringLiteral("172.19.0.0/30")}},
                               {QStringLiteral("action"), QStringLiteral("reject")}});
  route.insert(QStringLiteral("rules"), rules);
  config.insert(QStringLiteral("route"), route);
}

}  // namespace davad
