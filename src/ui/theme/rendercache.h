#pragma once

namespace davad::theme {

// Empties the icon, flag, logo and aurora caches and the toolkit's pixmap
// cache, so that a program sitting in the tray holds no pictures.
void releaseCaches();

}  // namespace davad::theme
