#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "controllerworld.h"
#include "model/models.h"

namespace davad::test {

// What a test puts into "store.dat" before the controller is built.
struct StoreContents {
  QList<Subscription> subscriptions;
  QList<Profile> profiles;
  QString selectedId;
  QJsonObject settings;
};

// Writes the store unsealed, as the controller accepts it.
void writePlainStore(const ControllerWorld& world, const StoreContents& contents);

// A Shadowsocks server with the given id, group and name.
Profile storedServer(const QString& id, const QString& group, const QString& name);

}  // namespace davad::test
