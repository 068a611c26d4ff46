#include "app/activeconnection.h"

namespace davad {

namespace {

const QString kClash = QStringLiteral("clash");

}  // namespace

QJsonObject ActiveConnection::toTag() const {
  return QJsonObject{
      {QStringLiteral("profileId"), profileId},
      {QStringLiteral("core"), core},
      {QStringLiteral("mode"), mode},
      {QStringLiteral("mixedPort"), mixedPort},
      {QStringLiteral("stats"), stats == Stats::Clash ? kClash : QStringLiteral("xray")},
      {QStringLiteral("clashPort"), clashPort},
      {QStringLiteral("clashSecret"), clashSecret},
      {QStringLiteral("metricsPort"), metricsPort},
      {QStringLiteral("iface"), iface},
      {QStringLiteral("since"), since},
  };
}

ActiveConnection ActiveConnection::fromTag(const QJsonObject& tag) {
  ActiveConnection connection;
  connection.profileId = tag.value(QStringLiteral("profileId")).toString();
  connection.core = tag.value(QStringLiteral("core")).toString();
  connection.mode = tag.value(QStringLiteral("mode")).toString();
  connection.mixedPort = tag.value(QStringLiteral("mixedPort")).toInt();
  connection.stats = tag.value(QStringLiteral("stats")).toString() == kClash ? Stats::Clash : Stats::Xray;
  connection.clashPort = tag.value(QStringLiteral("clashPort")).toInt();
  connection.clashSecret = tag.value(QStringLiteral("clashSecret")).toString();
  connection.metricsPort = tag.value(QStringLiteral("metricsPort")).toInt();
  connection.iface = tag.value(QStringLiteral("iface")).toString();
  connection.since = tag.value(QStringLiteral("since")).toInteger();
  return connection;
}

}  // namespace davad
