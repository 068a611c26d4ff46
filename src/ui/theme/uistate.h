#pragma once

#include <QSettings>

#include <memory>

namespace davad::ui {

// The view-state store "ui.ini": in DAVAD_DATA_DIR when that is set and not
// empty, else the per-user INI file. Created on first use, never destroyed;
// it is flushed when the application is about to quit. A write that happens
// after that (or in the turn that quits) must be followed by sync().
QSettings* uiState();

// Opens the view-state file at `path`. A file that holds a value the client
// never writes, a "@Variant(...)" stream that the toolkit would rebuild into
// any type with sizes the file chooses, is first set aside under its name
// with ".bad" appended (replacing an older one), so the view starts afresh.
std::unique_ptr<QSettings> openViewState(const QString& path);

}  // namespace davad::ui
