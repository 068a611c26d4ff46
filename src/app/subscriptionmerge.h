#pragma once

#include "model/models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <span>

namespace davad {

// What makes the connection of a profile: its JSON form without the id, the
// name, the source link and the "remarks" of a custom configuration. Equal
// keys make the same connection.
QJsonObject connectionKey(const Profile& profile);

// A whole Xray configuration, as a provider's "/json" answer carries them.
bool isPanelConfig(const Profile& profile);

// The record of `list` that replaces `old` after a refresh: the same
// connection with the same name, else the same connection, else the same
// name, else the same protocol, host and port; null when none fits.
const Profile* successorOf(const Profile& old, std::span<const Profile> list);

// The profile list after a subscription's group was replaced as a block, and
// where the selected and the running server went.
struct GroupReplacement {
  QList<Profile> profiles;
  QString selectedId;
  QString activeProfileId;
  // The running server lives on under another id; its latency entry moves
  // from this id to activeProfileId. Empty otherwise.
  QString activeMovedFrom;
  // The running server is gone or connects differently now: the connection
  // is to be remade on the selected server.
  bool reconnect = false;
  // With reconnect: the running server's name, when the selected server has
  // another name (the user is told which server replaces it). Empty otherwise.
  QString replacedActiveName;
};

// Replaces the profiles of `groupId` in `current` by `fresh` (placed after
// the other groups' profiles). `activeProfileId` names the server of a
// connection being made or running, and is empty when there is none.
// `fresh` is taken over: moved in, its profiles are not copied.
GroupReplacement replaceGroup(const QList<Profile>& current, const QString& groupId, QList<Profile> fresh,
                              const QString& selectedId, const QString& activeProfileId);

}  // namespace davad
