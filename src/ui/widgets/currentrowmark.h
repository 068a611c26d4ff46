#pragma once

class QAbstractItemView;
class QListView;

namespace davad::ui {

// Makes `view` show the keyboard focus on its current row, as the server
// list does: a rounded mark in the focus pen around the row while the view
// has the focus, and no outline around the whole view. Sets the view's item
// delegate, a plain styled one beneath the mark, and brings the current row
// into sight as bringCurrentRowIntoSight does.
void markCurrentRow(QAbstractItemView* view);

// Scrolls the current row of `view` into sight whenever the keyboard (Tab
// or Shift+Tab) moves the focus into the view, so that the row a key acts
// on is the row the mark is seen on.
void bringCurrentRowIntoSight(QAbstractItemView* view);

// Keeps `view` out of the Tab order while its model has no row: with no
// row to mark, the focus in it could not be seen.
void takeFocusOnlyWithRows(QListView* view);

}  // namespace davad::ui
