#pragma once

#include <QString>

// Seams for tests only; the product never calls these.
namespace davad::platform::testhooks {

// Replaces the path programFilePath() reports; an empty path restores the real one.
void setProgramFilePath(const QString& path);

}  // namespace davad::platform::testhooks
