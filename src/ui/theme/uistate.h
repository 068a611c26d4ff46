#pragma once

#include <QSettings>

namespace davad::ui {

// The view-state store "ui.ini": in DAVAD_DATA_DIR when that is set and not
// empty, else the per-user INI file. Created on first use, never destroyed;
// it is flushed when the application is about to quit. A write that happens
// after that (or in the turn that quits) must be followed by sync().
QSettings* uiState();

}  // namespace davad::ui
