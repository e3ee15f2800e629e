// The chart kit's store and load entry points over movable memory blocks, with their results and the
// codes they send to the kit's debug output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ChartState.h"

namespace kv527::chartstate {

// A movable memory block: allocated zero-filled, addressed while locked, freed by its owner.
struct MemoryBlock;
using BlockHandle = MemoryBlock*;

BlockHandle globalAlloc(size_t size);  // null when the memory is not there
void globalFree(BlockHandle block);
uint8_t* globalLock(BlockHandle block);
void globalUnlock(BlockHandle block);
size_t globalSize(BlockHandle block);

// Charts are reached by handle; a chart component registers its state for as long as it lives.
using ChartHandle = uint32_t;
ChartHandle registerChart(ChartState& state);
void unregisterChart(ChartHandle handle);

class RegisteredChart {
 public:
  explicit RegisteredChart(ChartState& state) : handle_(registerChart(state)) {}
  ~RegisteredChart() { unregisterChart(handle_); }
  RegisteredChart(const RegisteredChart&) = delete;
  RegisteredChart& operator=(const RegisteredChart&) = delete;
  ChartHandle handle() const { return handle_; }

 private:
  ChartHandle handle_;
};

// Codes of the kit's debug output.
inline constexpr int kNoSuchChart = 50009;
inline constexpr int kLoadNoBlock = 50016;
inline constexpr int kStoreBadArguments = 50017;

// Every code goes to this sink; it shows nothing unless AllowDebugOutput is set, which the program
// never does. Tests install a handler to see the codes.
using DebugOutputHandler = std::function<void(int code, const std::string& text)>;
void setDebugOutputHandler(DebugOutputHandler handler);
extern bool AllowDebugOutput;
void PEDebugOutput(int code);

// Writes the chart's archive into a new block. *length must be at most 0xFFFF on entry.
// 1 on success (the caller owns *block), 0 on failure (*block 0).
int32_t PEstore(ChartHandle chart, BlockHandle* block, uint32_t* length);
// Reads the archive in *block into the chart in place; the block stays the caller's.
int32_t PEload(ChartHandle chart, BlockHandle* block);

}  // namespace kv527::chartstate
