#pragma once

#include <QJsonObject>
#include <functional>

// A seam for tests only: the product never sets it. Tests watch every patch
// the settings page sends to the controller, including patches that change
// nothing and so leave no trace in the settings.
namespace davad::ui::testhooks {

void setPatchObserver(std::function<void(const QJsonObject&)> observer);
// Hands the patch to the observer, when one is set.
void notePatch(const QJsonObject& patch);

}  // namespace davad::ui::testhooks
