#include "ReaderHooks.h"

namespace kv527::chartstate {

namespace {
// The cursor fields are read and dropped; every load leaves the chart with the arrow cursor only.
void resetCursors(ChartState& s) {
  s.setArrowCursor(1);
  s.setZoomCursor(0);
  s.setNoDropCursor(0);
  s.setHandCursor(0);
}
}  // namespace

const std::vector<SegmentHook>& baseSegmentHooks() {
  static const std::vector<SegmentHook> hooks = {
      {GATE_1, nullptr, resetCursors},
  };
  return hooks;
}

const SegmentHook* segmentHook(uint32_t gate) {
  for (const auto* list : {&baseSegmentHooks(), &segmentHooks217to850()})
    for (const SegmentHook& h : *list)
      if (h.gate == gate) return &h;
  return nullptr;
}

}  // namespace kv527::chartstate
