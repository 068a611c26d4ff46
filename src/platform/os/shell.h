#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the client's start-up and its main window ask of the system.
namespace davad::os {

// Libraries load only from the system folder and the program's own folder,
// never from the current directory.
void restrictLibrarySearch();

// The process's own command line split into arguments, the program path
// first; nullopt when the system cannot split it (the caller then uses argv).
std::optional<std::vector<std::wstring>> commandLineArguments();

// Hands the process's unused memory pages back to the system.
void trimWorkingSet();

// Gives a top-level window a dark title bar and frame in the colour 0xRRGGBB.
// Failures are ignored: the window keeps the system's colours.
void setDarkTitleBar(std::uintptr_t window, std::uint32_t rgb);

}  // namespace davad::os
