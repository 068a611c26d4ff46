#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace davad::test {

// The whole file at `path`, through a link there; empty when it cannot be read.
QByteArray contentOf(const QString& path);

// The permission bits of `path`, through a link there; mode_t(-1) when it cannot be read.
mode_t modeOf(const QString& path);

}  // namespace davad::test
