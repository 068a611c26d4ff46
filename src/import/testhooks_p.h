#pragma once

#include <QtGlobal>

// Seams for tests only; the product never calls these.
namespace davad::testhooks {

// The links the readers of bodies and pastes have handed to the link parser
// since the start, in every thread.
qint64 linksParsed();

}  // namespace davad::testhooks
