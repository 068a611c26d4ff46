#include "plainstore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace davad::test {

void writePlainStore(const ControllerWorld& world, const StoreContents& contents) {
  QJsonArray subscriptions;
  for (const Subscription& s : contents.subscriptions)
    subscriptions.append(s.toJson());
  QJsonArray profiles;
  for (const Profile& p : contents.profiles)
    profiles.append(p.toJson());
  const QJsonObject store{
      {QStringLiteral("version"), 1},          {QStringLiteral("settings"), contents.settings},
      {QStringLiteral("localAuthInit"), true}, {QStringLiteral("subscriptions"), subscriptions},
      {QStringLiteral("profiles"), profiles},  {QStringLiteral("selectedId"), contents.selectedId},
  };
  world.writeData(QStringLiteral("store.dat"),
                  "PLAIN1" + QJsonDocument(store).toJson(QJsonDocument::Compact));
}

Profile storedServer(const QString& id, const QString& group, const QString& name) {
  Profile p;
  p.id = id;
  p.groupId = group;
  p.name = name;
  p.protocol = proto::shadowsocks;
  p.server = QStringLiteral("198.51.100.7");
  p.port = 8388;
  p.method = QStringLiteral("aes-128-gcm");
  p.password = QStringLiteral("secret");
  return p;
}

}  // namespace davad::test
