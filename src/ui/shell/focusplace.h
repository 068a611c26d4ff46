#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace davad::ui {

// One step down from a widget to one of its children: the child's class and
// object name, and its rank among the siblings with both the same. Names
// alone need not be unique; the ranks follow the order the code made the
// children in, so the path finds the same control in another window built
// by the same code.
struct WidgetStep {
  QByteArray className;
  QString objectName;
  int rank = 0;

  bool operator==(const WidgetStep&) const = default;
};
using WidgetPath = QList<WidgetStep>;

// The path from `root` down to `widget`; empty when `widget` is not below `root`.
WidgetPath widgetPath(const QWidget* root, const QWidget* widget);
// The widget at `path` below `root`, or null when there is none or the path is empty.
QWidget* widgetAt(QWidget* root, const WidgetPath& path);

// Gives `widget` the focus as the keys would, so that it shows the focus
// look, once its window is the active one (at once when it already is).
void focusWhenActive(QWidget* widget);

}  // namespace davad::ui
