// Any bytes at all, loaded into a chart: the reader must neither crash nor read outside the input
// nor allocate more than the input can describe.
#include <cstddef>
#include <cstdint>

#include "Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv527::chartstate::ChartState chart;
  kv527::chartstate::load(chart, data, size);
  return 0;
}
