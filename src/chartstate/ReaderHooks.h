// What the reader does at a version segment's place besides reading its rows: the fallback when the
// archive's version is below the segment's gate, the reading of an older form of the segment, and
// resets that follow the segment in every archive (read or not).
#pragma once

#include <cstdint>
#include <vector>

#include "ArchiveCodec.h"
#include "ChartState.h"

namespace kv527::chartstate {

struct SegmentHook {
  uint32_t gate;                  // the segment, named by its gate
  void (*fallback)(ChartState&);  // version below the gate (no older form read); may be null
  void (*after)(ChartState&);     // at the segment's place in every archive that gets there
  uint32_t olderFrom = 0;         // versions olderFrom .. gate-1 hold an older form ...
  void (*readOlder)(ArchiveReader&, ChartState&) = nullptr;  // ... read by this
};

// Hooks of gates up to 216 (ReaderHooks.cpp) and of fields 217 to 850 (MainVersionedFields.cpp).
const std::vector<SegmentHook>& baseSegmentHooks();
const std::vector<SegmentHook>& segmentHooks217to850();

// The hook of a gate, or null. At most one hook per gate across both lists.
const SegmentHook* segmentHook(uint32_t gate);

}  // namespace kv527::chartstate
