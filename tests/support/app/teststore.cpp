#include "teststore.h"

#include "freeport.h"
#include "platform/protecteddata.h"

using namespace Qt::StringLiterals;

namespace davad::test {

void writeStore(const ControllerWorld& world, const StoreDocument& document) {
  world.writeData(u"store.dat"_s, platform::protectData(storeJson(document)));
}

void writeSettledStore(const ControllerWorld& world, StoreDocument document) {
  document.localAuthInit = true;
  writeStore(world, document);
}

StoreDocument proxyStore(const QList<Profile>& profiles, const QString& selectedId) {
  StoreDocument store;
  store.settings.mode = connmode::proxy;
  store.settings.mixedPort = freePort();
  store.localAuthInit = true;
  store.profiles = profiles;
  store.selectedId = selectedId;
  return store;
}

Profile server(const QString& id, const QString& name, const QString& group) {
  Profile p;
  p.id = id;
  p.groupId = group;
  p.name = name.isEmpty() ? u"Server "_s + id : name;
  p.protocol = proto::shadowsocks;
  p.server = u"example.com"_s;
  p.port = 443;
  p.method = u"aes-128-gcm"_s;
  p.password = u"secret"_s;
  return p;
}

Subscription subscription(const QString& id, const QString& name) {
  Subscription s;
  s.id = id;
  s.name = name.isEmpty() ? u"Подписка "_s + id : name;
  s.url = u"https://sub.example/"_s + id;
  return s;
}

QString manyLinks(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines << u"trojan://pw@h%1.example.com:443#S%1"_s.arg(i);
  return lines.join(u'\n');
}

QStringList idsOf(const QList<Profile>& profiles) {
  QStringList ids;
  for (const Profile& p : profiles)
    ids << p.id;
  return ids;
}

}  // namespace davad::test
