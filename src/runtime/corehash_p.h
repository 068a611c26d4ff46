#pragma once

#include "runtime/corehash.h"

// Seams for tests only; the product never calls these.
namespace davad::corehash::testhooks {

// Replaces the pinned table (same layout as kFiles); nullptr restores kFiles.
void setPinnedTable(const FileHash* rows);

}  // namespace davad::corehash::testhooks
