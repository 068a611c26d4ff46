#pragma once

#include "runtime/corehash.h"

// Seams for tests only; the product never calls these.
namespace davad::corehash::testhooks {

// Replaces the pinned table (same layout as kFiles); nullptr restores kFiles.
void setPinnedTable(const FileHash* rows);

}  // namespace davad::corehash::testhooks

class QUrl;

namespace davad::testhooks {

// Replaces the connectivity-check URL of the latency probes; an empty URL restores the public one.
void setDelayProbeUrl(const QUrl& url);

// Replaces the hardware thread count DelayTester sizes its pool from; 0 restores the real one.
void setDelayTesterThreads(int threads);

}  // namespace davad::testhooks
