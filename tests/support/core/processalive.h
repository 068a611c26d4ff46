#pragma once

#include <QtGlobal>

namespace davad::test {

// Whether a process still runs: gone, or only a zombie waiting for its parent, is not alive.
bool isProcessAlive(qint64 pid);

}  // namespace davad::test
