#pragma once

#include <QString>

#include "platform/settingsfile.h"

namespace davad::ui {

// The view-state store "ui.ini": in DAVAD_DATA_DIR when that is set and not
// empty, else the per-user INI file. Created on first use, never destroyed;
// every change is written at once. A file it cannot read is set aside, so
// the view starts afresh (settingsfile.h).
platform::SettingsFile* uiState();

// The folder of "ui.ini": the data folder DAVAD_DATA_DIR names, else the
// per-user settings folder (platform/datadir.h).
QString uiStateFolder();
// Makes that folder ready before the first uiState() where it lies outside
// the data folder, as the data folder is made ready. Empty when it can be
// used, else why not, for the user.
QString prepareUiStateFolder();

// Every key of "ui.ini", with the value a reader takes while it is absent
// where that is not the toolkit's empty value.
namespace uikey {

// "green" or "black"; any other text reads as green.
inline const QString theme = QStringLiteral("appearance/theme");
inline const QString themeDefault = QStringLiteral("green");
inline const QString themeBlack = QStringLiteral("black");
// The glass look.
inline const QString liquid = QStringLiteral("appearance/liquid");
inline constexpr bool liquidDefault = true;
inline const QString windowGeometry = QStringLiteral("window/geometry");
// The last finished update check: ISO date and time, and its result text.
inline const QString updateLastCheck = QStringLiteral("update/lastCheck");
inline const QString updateLastStatus = QStringLiteral("update/lastStatus");
// The release versions the tray announced and the banner postponed.
inline const QString updateNotified = QStringLiteral("update/notified");
inline const QString updateDismissed = QStringLiteral("update/dismissed");
// Tray balloons are wanted.
inline const QString notifications = QStringLiteral("notifications");
inline constexpr bool notificationsDefault = true;
inline const QString serviceOffered = QStringLiteral("service/offered");
inline const QString settingsAdvanced = QStringLiteral("settings/advanced");
// The hash of the announcement the user closed.
inline const QString dismissedAnnounce = QStringLiteral("dismissedAnnounce");

// The day of the last expiry balloon of a subscription.
inline QString expiryNotice(const QString& subscriptionId) {
  return QStringLiteral("expiryNotice/") + subscriptionId;
}
// The remembered path of a program, by its file name in any case.
inline QString appPath(const QString& programName) {
  return QStringLiteral("apps/") + programName.toLower();
}

}  // namespace uikey

}  // namespace davad::ui
