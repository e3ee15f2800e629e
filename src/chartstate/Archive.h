// Writing and reading whole chart-state archives: the header, the root block and the main block,
// both driven by the field tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChartState.h"
#include "FieldTable.h"

namespace kv527::chartstate {

// The whole archive of a chart in the current layout.
std::vector<uint8_t> store(const ChartState& state);
// The archive's exact length, found without writing it, so that its memory is taken once.
size_t storedSize(const ChartState& state);
// Writes the archive into `out`, which holds exactly storedSize(state) bytes.
void store(const ChartState& state, uint8_t* out, size_t size);
class ArchiveWriter;
// The walk all of them take: every element of the archive, in order, through `w`.
void writeArchive(const ChartState& state, ArchiveWriter& w);

// Reads an archive into the chart in place. On failure the fields read before it keep their new
// values and the others their old ones. Bytes after the archive are ignored.
bool load(ChartState& state, const uint8_t* data, size_t size);

enum class ArchiveKind { Current, Empty, Untagged };

struct ElementEvent {
  size_t offset;  // first byte of the element
  size_t end;     // one past its last byte
  const FieldDesc& field;
  int index;
  const Value& value;  // as read (for a dropped field, the value that was thrown away)
};

// Watches a load, element by element (the developers' dump tool, tests).
class LoadTrace {
 public:
  virtual ~LoadTrace() = default;
  virtual void header(ArchiveKind, uint32_t /*version*/) {}
  virtual void element(const ElementEvent&) {}
  // A segment that this archive's version does not hold; olderForm when its older form was read.
  virtual void segmentNotRead(uint32_t /*gate*/, bool /*olderForm*/) {}
};

struct LoadResult {
  bool ok = false;
  ArchiveKind kind = ArchiveKind::Untagged;
  uint32_t version = 0;
  size_t bytesRead = 0;
  std::string error;
};

LoadResult loadArchive(ChartState& state, const uint8_t* data, size_t size, LoadTrace* trace = nullptr);

// Calls f(row, index) for every element of table rows [firstRow, endRow) in stream order, expanding
// loops. Rows are numbered as in row(): the root block first, then the main block.
template <class F>
void forEachElement(size_t firstRow, size_t endRow, F&& f) {
  size_t r = firstRow;
  while (r < endRow) {
    const FieldDesc& d = row(r);
    if (!d.inLoop()) {
      f(r, static_cast<int>(d.index));
      ++r;
      continue;
    }
    size_t end = r + 1;
    while (end < endRow && row(end).loop == d.loop && row(end).block == d.block) ++end;
    for (int i = kLoops[d.loop].first; i <= kLoops[d.loop].last; ++i)
      for (size_t k = r; k < end; ++k) f(k, i);
    r = end;
  }
}

// The main block's version segments: consecutive rows with one gate.
struct Segment {
  uint32_t gate;
  size_t firstRow, endRow;
};
const std::vector<Segment>& mainSegments();

}  // namespace kv527::chartstate
