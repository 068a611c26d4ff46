#pragma once

namespace davad::test {

// How long a test waits for something that should happen soon. Generous for
// a loaded machine; a passing run never waits this long.
constexpr int kWaitMs = 30000;

}  // namespace davad::test
