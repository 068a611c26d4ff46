#include "require.h"
#include "runtime/trafficcounts.h"

#include <QList>

#include <cstddef>
#include <cstdint>

using namespace davad;

namespace {

void requireCounts(const std::optional<TrafficCounts>& counts) {
  if (counts)
    require(counts->up >= 0 && counts->down >= 0);
}

}  // namespace

// The input is a metrics page of Xray, and, line by line, the Clash API
// stream of sing-box: counts are never negative.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  requireCounts(xrayInboundCounters(bytes));
  for (const QByteArray& line : bytes.split('\n'))
    requireCounts(clashTrafficLine(line));
  return 0;
}
