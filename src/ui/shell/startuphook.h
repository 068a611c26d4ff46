#pragma once

#include <functional>

// A seam for tests only: the product never sets it. A test acts at a point
// of the start that nothing outside the process can reach for sure.
namespace davad::ui::testhooks {

// Called right after the running instance's server starts answering.
void setInstanceAnsweringHook(std::function<void()> hook);
// Runs the hook, when one is set.
void instanceAnswering();

}  // namespace davad::ui::testhooks
