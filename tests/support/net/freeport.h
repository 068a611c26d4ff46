#pragma once

namespace davad::test {

// A loopback TCP port nobody listens on at the moment of the call.
int freePort();

}  // namespace davad::test
