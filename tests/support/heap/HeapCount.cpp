/*
 * Replaces the C library's allocation entry points with wrappers that forward to glibc's __libc_*
 * functions and keep two atomics shared by every thread: a running total of usable bytes in use
 * and a high-water mark. PeakHeapDuring resets the mark to the current total, runs the code and
 * reports how far the mark rose above that total. Under AddressSanitizer none of the wrappers are
 * built and nothing is counted.
 */
#include "HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV527_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KV527_SANITIZED 1
#endif

#ifndef KV527_SANITIZED
namespace {
std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapPeak{0};
}  // namespace

// The heap in use, counted at the C library's allocation functions, which C++ and Qt go through.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace {
void* Counted(void* p) {
  if (!p) return p;
  // Counts malloc_usable_size rather than the requested size, and Uncount subtracts the same
  // measure, so each block's two sides balance.
  const size_t now = heapInUse += malloc_usable_size(p);
  size_t old = heapPeak.load();
  // The peak only ever rises; when the race is lost, compare_exchange_weak reloads old and the
  // loop tries again.
  while (now > old && !heapPeak.compare_exchange_weak(old, now)) {
  }
  return p;
}
void Uncount(void* p) {
  if (p) heapInUse -= malloc_usable_size(p);
}
}  // namespace

extern "C" {
void* malloc(size_t n) { return Counted(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) { return Counted(__libc_calloc(n, size)); }
void* realloc(void* p, size_t n) {
  // A failed realloc leaves the old block as it was.
  const size_t old = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  // A null result with a nonzero size is a failure and changes nothing; a null result for size
  // zero falls through, so the old size is still subtracted.
  if (!q && n) return q;
  heapInUse -= old;
  return Counted(q);
}
void free(void* p) {
  Uncount(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t n) { return Counted(__libc_memalign(alignment, n)); }
void* valloc(size_t n) { return Counted(__libc_valloc(n)); }
void* pvalloc(size_t n) { return Counted(__libc_pvalloc(n)); }
void* aligned_alloc(size_t alignment, size_t n) { return Counted(__libc_memalign(alignment, n)); }
int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = Counted(__libc_memalign(alignment, n));
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif

std::optional<size_t> PeakHeapDuring(const std::function<void()>& run) {
#ifdef KV527_SANITIZED
  run();
  return std::nullopt;
#else
  const size_t before = heapInUse.load();
  // Example: with 1000 bytes in use at the start and 5096 at the busiest moment, the result is
  // 4096; code that only frees memory gives 0.
  heapPeak = before;
  run();
  return heapPeak.load() - before;
#endif
}
