#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/storedocument.h"
#include "controllerworld.h"
#include "model/models.h"

namespace davad::test {

// Puts `document` where the controller reads its store when it is built,
// sealed as the client itself seals it.
void writeStore(const ControllerWorld& world, const StoreDocument& document);
// Writes `document` as writeStore does with its local-proxy login settled, so
// the controller neither makes one at start nor saves for it.
void writeSettledStore(const ControllerWorld& world, StoreDocument document);

// A store in proxy mode on a free local port, its login settled, with
// `profiles` and `selectedId` chosen.
StoreDocument proxyStore(const QList<Profile>& profiles, const QString& selectedId);

// A Shadowsocks server at example.com:443, which either core runs (Xray by
// default), named `name` ("Server <id>" when empty), in group `group`.
Profile server(const QString& id, const QString& name = {}, const QString& group = Profile::manualGroup);

// A subscription at https://sub.example/<id>, named `name` ("Подписка <id>"
// when empty).
Subscription subscription(const QString& id, const QString& name = {});

// `count` distinct share links, one a line, named S0, S1, ...: Trojan servers
// at h0.example.com:443, h1.example.com:443, ...
QString manyLinks(int count);

// The ids of `profiles`, in order.
QStringList idsOf(const QList<Profile>& profiles);

}  // namespace davad::test
