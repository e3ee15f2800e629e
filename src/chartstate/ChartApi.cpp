/*
 * Provides the C-style store and load entry points on top of a chart handle registry and a small
 * emulation of movable memory blocks. A block is a heap MemoryBlock, its handle is the pointer,
 * and its lock count only records nesting. Charts register a pointer to their state in a
 * mutex-guarded map under a counter handle. PEstore and PEload look up the chart first. PEstore
 * then sizes and writes the archive into a fresh block, and PEload copies the caller's block and
 * loads from the copy. Argument and lookup failures report a code through PEDebugOutput and return
 * 0.
 */
#include "ChartApi.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Archive.h"

namespace kv527::chartstate {

struct MemoryBlock {
  std::vector<uint8_t> bytes;
  int locks = 0;
};

BlockHandle globalAlloc(size_t size) {
  try {
    auto block = std::make_unique<MemoryBlock>();
    // A size the vector cannot hold throws length_error; like bad_alloc, it turns into a null
    // handle instead of escaping.
    block->bytes.assign(size, 0);
    return block.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

void globalFree(BlockHandle block) { delete block; }

uint8_t* globalLock(BlockHandle block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

void globalUnlock(BlockHandle block) {
  // Unlocking a null or unlocked block does nothing, so the count never goes below zero.
  if (block && block->locks > 0) --block->locks;
}

size_t globalSize(BlockHandle block) { return block ? block->bytes.size() : 0; }

namespace {
std::mutex registryMutex;
std::map<ChartHandle, ChartState*>& registry() {
  static std::map<ChartHandle, ChartState*> charts;
  return charts;
}
ChartHandle nextHandle = 1;

ChartState* findChart(ChartHandle handle) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = registry().find(handle);
  return it == registry().end() ? nullptr : it->second;
}

DebugOutputHandler& debugHandler() {
  static DebugOutputHandler handler;
  return handler;
}

const char* codeText(int code) {
  switch (code) {
    case kNoSuchChart:
      return "No chart object has this handle.";
    case kLoadNoBlock:
      return "PEload: no memory block was given.";
    case kStoreBadArguments:
      return "PEstore: missing address or incoming length above 0xFFFF.";
  }
  return "Unknown code.";
}
}  // namespace

ChartHandle registerChart(ChartState& state) {
  std::lock_guard<std::mutex> lock(registryMutex);
  ChartHandle h = nextHandle++;
  // Resetting to 1 after wrap-around means 0 is never handed out as a handle.
  if (nextHandle == 0) nextHandle = 1;
  registry()[h] = &state;
  return h;
}

void unregisterChart(ChartHandle handle) {
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().erase(handle);
}

bool AllowDebugOutput = false;

void setDebugOutputHandler(DebugOutputHandler handler) { debugHandler() = std::move(handler); }

void PEDebugOutput(int code) {
  // For example, code 50016 becomes the text "50016 PEload: no memory block was given.".
  const std::string text = std::to_string(code) + " " + codeText(code);
  if (debugHandler()) debugHandler()(code, text);
  if (AllowDebugOutput) std::fprintf(stderr, "%s\n", text.c_str());
}

int32_t PEstore(ChartHandle chart, BlockHandle* block, uint32_t* length) {
  // Whatever happens, the caller never finds a stale handle in *block after a failure.
  if (block) *block = nullptr;
  // The incoming *length is only checked here; on success it is overwritten with the archive size.
  if (!block || !length || *length > 0xFFFF) {
    PEDebugOutput(kStoreBadArguments);
    return 0;
  }
  ChartState* state = findChart(chart);
  if (!state) {
    PEDebugOutput(kNoSuchChart);
    return 0;
  }
  // Sized first and written straight into its block: the one allocation the archive takes.
  const size_t size = storedSize(*state);
  BlockHandle b = globalAlloc(size);
  // An allocation failure returns 0 without sending a debug code.
  if (!b) return 0;
  store(*state, globalLock(b), size);
  globalUnlock(b);
  *length = static_cast<uint32_t>(size);
  *block = b;
  return 1;
}

int32_t PEload(ChartHandle chart, BlockHandle* block) {
  if (!block || !*block) {
    PEDebugOutput(kLoadNoBlock);
    return 0;
  }
  ChartState* state = findChart(chart);
  if (!state) {
    PEDebugOutput(kNoSuchChart);
    return 0;
  }
  // The archive is read from a copy, so the caller's block is locked only while it is copied.
  std::vector<uint8_t> copy;
  try {
    const uint8_t* p = globalLock(*block);
    // The whole block is copied, as large as globalSize reports.
    copy.assign(p, p + globalSize(*block));
  } catch (const std::bad_alloc&) {
    globalUnlock(*block);
    return 0;
  }
  globalUnlock(*block);
  return load(*state, copy.data(), copy.size()) ? 1 : 0;
}

}  // namespace kv527::chartstate
