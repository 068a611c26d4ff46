#pragma once

#include <QStringList>

namespace davad::update {

// The publisher keys of this build as written in the source, or the list a
// test put in their place.
QStringList builtInKeyTexts();

}  // namespace davad::update
