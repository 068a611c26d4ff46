#pragma once

class QApplication;
class QWidget;

namespace davad::ui {

// Makes a popup window see-through wherever its own painting leaves it
// transparent, so that the rounded frame the style sheet gives combo lists and
// menus shows what is under it at its corners, not a square backing or a
// square shadow. Takes effect only before the window is first shown.
void makeSeeThrough(QWidget* popup);

// Gives every menu of the application that treatment as it is first polished,
// which comes before its window is made: the client's own menus and the ones
// Qt builds itself, such as the context menus of text fields.
void installSeeThroughMenus(QApplication& app);

}  // namespace davad::ui
