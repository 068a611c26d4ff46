#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// The pages' common widgets. Colours are taken at the call: a change of
// style rebuilds the pages rather than restyling these.
namespace davad::ui {

// A plain-text line (markup and "&" show literally) in the interface font,
// pixel size and weight, coloured opaque.
QLabel* makeLabel(const QString& text, int size, int weight, const QColor& colour, QWidget* parent);
// A 36 x 36 tool button with a 20 px line icon; text is its tooltip and
// accessible name.
QToolButton* iconButton(const QString& icon, const QString& text, QWidget* parent);
// A 1 px hairline between rows of a card.
QFrame* divider(QWidget* parent);

}  // namespace davad::ui
