#pragma once

#include <functional>
#include <string>

// Test-only seams of the folder walks (os/folderpath.h). Product code never includes it.
namespace davad::os::testhooks {

// Called with a folder's path after a walk found it missing and before it
// makes it, so a test can play another user making it meanwhile; an empty
// function removes the hook.
void setBeforeCreate(std::function<void(const std::wstring&)> hook);

}  // namespace davad::os::testhooks
