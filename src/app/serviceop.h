#pragma once

namespace davad {

// The privileged service command in progress.
enum class ServiceOp { None, Installing, Removing };

}  // namespace davad
