#pragma once

namespace davad::theme {

// Registers the embedded resources; a static library's resource data is not
// registered on its own. Cheap after the first call.
void initResources();

}  // namespace davad::theme
