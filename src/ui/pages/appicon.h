#pragma once

#include <QPixmap>
#include <QString>

// Icons of the programs on the per-application list. Only "ui.ini" knows
// where a program lives: the path the user picked it from, kept under
// "apps/" and its lower-cased file name, and never removed.
namespace davad::ui {

QString rememberedPath(const QString& name);
void rememberPath(const QString& name, const QString& path);

// The program's own icon when its remembered file exists, else the line
// icon "apps". Cached for the whole run by path and size.
QPixmap appIcon(const QString& name, int size);

}  // namespace davad::ui
