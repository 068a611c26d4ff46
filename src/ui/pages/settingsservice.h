#pragma once

#include <QString>

#include "ui/pages/servicefacts.h"

// What the settings page's service card says and offers, decided from the
// controller's facts without widgets.
namespace davad::ui {

enum class ServiceAction { None, Install, Uninstall };

struct ServiceCardText {
  QString text;
  QString button;
  QString role;  // object name of the button's style; empty while busy (kept as it was)
  bool busy = false;
};

// The one fitting action: install when missing, silent or outdated, else remove.
ServiceAction serviceAction(const ServiceFacts& facts);
ServiceCardText serviceCardText(const ServiceFacts& facts);
// "Ядра: sing-box … · Xray …", with "не найден" for an unknown version.
QString coresLine(const QString& singBox, const QString& xray);

}  // namespace davad::ui
