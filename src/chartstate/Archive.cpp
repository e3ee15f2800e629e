/*
 * Turns a ChartState into a tagged, versioned byte archive and reads one back into it. Writing
 * walks a flat element order, built once from the row table and ChartLayout, after a tag and
 * version number. Sizing runs the same writer with no buffer, so store can allocate exactly before
 * writing. Loading checks for the empty or current tag, reads the root rows, then reads the
 * remaining rows segment by segment, handing segments the version does not reach to their hooks.
 * Archive and allocation errors end up in the LoadResult instead of escaping.
 */
#include "Archive.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "ArchiveCodec.h"
#include "ChartLayout.h"
#include "ReaderHooks.h"

namespace kv527::chartstate {

const std::vector<Segment>& mainSegments() {
  static const std::vector<Segment> segments = [] {
    std::vector<Segment> out;
    // Consecutive rows with the same gate share one half-open segment: gates 0,0,5,5,7 give [0,2),
    // [2,4) and [4,5) relative to kRootFieldCount.
    for (size_t r = kRootFieldCount; r < kRowCount; ++r) {
      if (out.empty() || out.back().gate != row(r).gate)
        out.push_back({row(r).gate, r, r + 1});
      else
        out.back().endRow = r + 1;
    }
    return out;
  }();
  return segments;
}

namespace {
// One element of the stream as the writer takes it: where its value sits in a chart's storage, or
// the empty value it is always written as.
struct StoredElement {
  Enc enc;
  bool zero;
  uint32_t slot;
};

// The table walked once, for every store after it.
const std::vector<StoredElement>& storeOrder() {
  static const std::vector<StoredElement> order = [] {
    const ChartLayout& layout = ChartLayout::instance();
    std::vector<StoredElement> out;
    forEachElement(0, kRowCount, [&](size_t r, int index) {
      const FieldDesc& d = row(r);
      // The element's index within its row is added to the first storage slot of the row's key, as
      // Reader::element does when loading.
      const int slot = layout.base[static_cast<size_t>(layout.rowKey[r])] + index;
      // ZERO_ON_WRITE elements keep their place in the stream but are written as their encoding's
      // empty value.
      out.push_back({d.enc, (d.flags & ZERO_ON_WRITE) != 0, static_cast<uint32_t>(slot)});
    });
    return out;
  }();
  return order;
}

const Value& emptyOf(Enc e) {
  static const std::vector<Value> empties = [] {
    std::vector<Value> out;
    // Indexed by the Enc value, so this relies on every encoding up to StringArray being numbered
    // from 0 without gaps.
    for (int e = 0; e <= static_cast<int>(Enc::StringArray); ++e)
      out.push_back(emptyValue(static_cast<Enc>(e)));
    return out;
  }();
  return empties[static_cast<size_t>(e)];
}
}  // namespace

void writeArchive(const ChartState& state, ArchiveWriter& w) {
  w.raw(kArchiveTagCurrent, sizeof kArchiveTagCurrent);
  w.u32(kCurrentArchiveVersion);
  for (const StoredElement& e : storeOrder())
    w.element(e.enc, e.zero ? emptyOf(e.enc) : state.storage(e.slot));
}

size_t storedSize(const ChartState& state) {
  // A writer with no buffer only counts bytes, so the size comes from the very code path store
  // uses.
  ArchiveWriter counter(nullptr, 0);
  writeArchive(state, counter);
  return counter.size();
}

void store(const ChartState& state, uint8_t* out, size_t size) {
  ArchiveWriter w(out, size);
  writeArchive(state, w);
  // Both passes must write the same bytes, so a different count means the state changed between
  // sizing and writing.
  if (w.size() != size) throw std::logic_error("archive smaller than its computed size");
}

std::vector<uint8_t> store(const ChartState& state) {
  std::vector<uint8_t> bytes(storedSize(state));
  store(state, bytes.data(), bytes.size());
  return bytes;
}

namespace {

class Reader {
 public:
  Reader(ChartState& state, ArchiveReader& in, LoadTrace* trace)
      : state_(state), in_(in), trace_(trace), layout_(ChartLayout::instance()) {}

  void rows(size_t firstRow, size_t endRow) {
    forEachElement(firstRow, endRow, [this](size_t r, int index) { element(r, index); });
  }

 private:
  void element(size_t r, int index) {
    const FieldDesc& d = row(r);
    const size_t at = in_.position();
    // A DROP element is still read in full so that the position moves past it, but its value goes
    // nowhere.
    if (d.flags & DROP) {
      Value scratch = emptyValue(d.enc);
      in_.element(d.enc, scratch);
      if (trace_) trace_->element(ElementEvent{at, in_.position(), d, index, scratch});
      return;
    }
    Value* target =
        &state_.storage(static_cast<size_t>(layout_.base[static_cast<size_t>(layout_.rowKey[r])] + index));
    in_.element(d.enc, *target);
    if (d.flags & CLAMP_0_300) {
      int32_t& v = std::get<int32_t>(*target);
      // For example, a stored 450 or -1 loads as 100.
      if (v < 0 || v > 300) v = 100;
    }
    // RELEASE clears the int32 slot linked to this row, at the same index, after the element is
    // read.
    if (d.flags & RELEASE) std::get<int32_t>(state_.slot(layout_.linkKey[r], index)) = 0;
    if (trace_) trace_->element(ElementEvent{at, in_.position(), d, index, *target});
  }

  ChartState& state_;
  ArchiveReader& in_;
  LoadTrace* trace_;
  const ChartLayout& layout_;
};

}  // namespace

LoadResult loadArchive(ChartState& state, const uint8_t* data, size_t size, LoadTrace* trace) {
  LoadResult result;
  ArchiveReader in(data, size);
  // Whatever follows, the chart must be drawn again.
  state.Property2905 = 1;
  state.Property3328 = -1;
  try {
    // The empty tag is followed by 4 more bytes that are skipped; no rows are read, and the state
    // keeps what it held.
    if (size >= 20 && std::memcmp(data, kArchiveTagEmpty, 16) == 0) {
      result.kind = ArchiveKind::Empty;
      result.version = 1;
      in.seek(20);
      if (trace) trace->header(result.kind, result.version);
      result.ok = true;
      result.bytesRead = in.position();
      return result;
    }
    if (size >= 20 && std::memcmp(data, kArchiveTagCurrent, 16) == 0) {
      in.seek(16);
      result.kind = ArchiveKind::Current;
      result.version = in.u32();
    }
    // With neither tag, the reader's version stays as LoadResult starts it, and the data is read
    // from byte 0.
    in.version = result.version;
    if (trace) trace->header(result.kind, result.version);

    Reader reader(state, in, trace);
    reader.rows(0, kRootFieldCount);
    if (in.version == 1) {  // a tagged archive that says version 1 holds the root block only
      result.ok = true;
      result.bytesRead = in.position();
      return result;
    }
    for (const Segment& seg : mainSegments()) {
      // At version 0, only the leading GATE_ALL segments are read, and the loop stops at the first
      // gated one.
      if (seg.gate != GATE_ALL && in.version == 0) break;
      const SegmentHook* hook = segmentHook(seg.gate);
      if (in.version >= seg.gate) {
        reader.rows(seg.firstRow, seg.endRow);
      } else if (hook && hook->readOlder && in.version >= hook->olderFrom) {
        hook->readOlder(in, state);
        if (trace) trace->segmentNotRead(seg.gate, true);
      } else {
        if (hook && hook->fallback) hook->fallback(state);
        if (trace) trace->segmentNotRead(seg.gate, false);
      }
      // The after hook runs whichever way the segment was handled.
      if (hook && hook->after) hook->after(state);
    }
    result.ok = true;
  } catch (const ArchiveError& e) {
    result.error = e.what();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  // On failure, bytesRead tells how far reading got before the error.
  result.bytesRead = in.position();
  return result;
}

bool load(ChartState& state, const uint8_t* data, size_t size) { return loadArchive(state, data, size).ok; }

}  // namespace kv527::chartstate
