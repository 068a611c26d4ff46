#pragma once

#include <QByteArray>
#include <QString>

namespace davad::test {

// The whole file at `path`, through a link there; empty when it cannot be read.
QByteArray contentOf(const QString& path);

}  // namespace davad::test
