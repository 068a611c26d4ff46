#include "ui/shell/startuphook.h"

namespace davad::ui::testhooks {

namespace {

std::function<void()>& hook() {
  static std::function<void()> s_hook;
  return s_hook;
}

}  // namespace

void setInstanceAnsweringHook(std::function<void()> answering) {
  hook() = std::move(answering);
}

void instanceAnswering() {
  if (hook())
    hook()();
}

}  // namespace davad::ui::testhooks
