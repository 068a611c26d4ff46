#pragma once

#include <QtGlobal>

#include "app/connstatus.h"

namespace davad::ui {

// The balloon a change of the connection's status calls for.
enum class ConnectionBalloon : int {
  None,
  Connected,     // "VPN подключён"
  Restored,      // "Подключение восстановлено"
  Interrupted,   // "VPN-соединение прервано"
  FailedFresh,   // "Не удалось подключиться"
  FailedDrop,    // "VPN-соединение разорвано"
  Disconnected,  // "VPN отключён", once the status has stayed Disconnected a moment
};

// `prevReconnect` and `reconnectNow` are the controller's pending-reconnect
// flag at the previous notification and now.
ConnectionBalloon connectionBalloon(ConnStatus prev, bool prevReconnect, ConnStatus now, bool reconnectNow);

enum class ExpiryBalloon : int { None, Expiring, Expired };

// A subscription `secondsLeft` before its expiry (negative once it passed):
// announced from 73 hours ahead, as expired from an hour after.
ExpiryBalloon expiryBalloon(qint64 secondsLeft);

}  // namespace davad::ui
