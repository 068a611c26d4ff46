#include "ui/pages/settingspatchhook.h"

namespace davad::ui::testhooks {

namespace {

std::function<void(const QJsonObject&)>& observer() {
  static std::function<void(const QJsonObject&)> s_observer;
  return s_observer;
}

}  // namespace

void setPatchObserver(std::function<void(const QJsonObject&)> observerFunction) {
  observer() = std::move(observerFunction);
}

void notePatch(const QJsonObject& patch) {
  if (observer())
    observer()(patch);
}

}  // namespace davad::ui::testhooks
