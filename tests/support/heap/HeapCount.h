#pragma once
// The heap a piece of code takes at its peak, counted at the C library's allocation functions
// (which C++ and Qt go through). Linking this in replaces malloc and friends for the whole
// program; sanitizer builds keep their own allocator and count nothing.
#include <cstddef>
#include <functional>
#include <optional>

// The most heap in use while `run` ran, over what was in use when it began; nothing where the
// heap is not counted.
std::optional<size_t> PeakHeapDuring(const std::function<void()>& run);
