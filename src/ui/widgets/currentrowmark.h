#pragma once

class QAbstractItemView;

namespace davad::ui {

// Makes `view` show the keyboard focus on its current row, as the server
// list does: a rounded mark in the focus pen around the row while the view
// has the focus, and no outline around the whole view. Sets the view's item
// delegate, a plain styled one beneath the mark.
void markCurrentRow(QAbstractItemView* view);

}  // namespace davad::ui
