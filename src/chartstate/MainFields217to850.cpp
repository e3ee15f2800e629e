// Model details of main block fields 217 to 850 that a table row cannot say: the values a new chart
// holds besides zeros and empties, and the segment hooks of these fields' gates.
#include "ChartState.h"
#include "ReaderHooks.h"

namespace kv527::chartstate {

void ChartState::initDefaults217to850() {}

const std::vector<SegmentHook>& segmentHooks217to850() {
  static const std::vector<SegmentHook> hooks;
  return hooks;
}

}  // namespace kv527::chartstate
