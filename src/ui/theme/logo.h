#pragma once

#include <QIcon>
#include <QPixmap>

namespace davad::theme {

// The product mark as a square picture, optionally in grey.
QPixmap logo(int size, double dpr, bool grey = false);
// The application icon: the mark on its dark tile, 16 to 256 pixels.
QIcon logoIcon();
// The tray icon, 16 to 64 pixels; grey while not connected.
QIcon trayIcon(bool grey);

}  // namespace davad::theme
