// Runs every file named on the command line (or found in a named folder) through the fuzz
// entry point once, so that each input a fuzzer ever found stays a regression test.
//
//   NAME_replay [--heap-limit FACTOR CONSTANT_MB] FILE|FOLDER...
//
// With --heap-limit, an input whose reading takes more heap at its peak than FACTOR times its
// size plus CONSTANT_MB fails the run: a reader of outside bytes must take memory in proportion
// to what the bytes hold, not to what they claim. (Not counted in sanitizer builds, whose own
// allocator stands in the way; fuzzing with libFuzzer has -malloc_limit_mb for the same purpose.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "HeapCount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
double limitFactor = 0;  // 0: no limit
size_t limitConstant = 0;
int overLimit = 0;

void runFile(const std::filesystem::path& p) {
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(p, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::optional<size_t> taken =
      PeakHeapDuring([&] { LLVMFuzzerTestOneInput(bytes.data(), bytes.size()); });
  const double limit = limitFactor * static_cast<double>(bytes.size()) + static_cast<double>(limitConstant);
  if (limitFactor > 0 && taken && static_cast<double>(*taken) > limit) {
    std::fprintf(stderr, "%s: %zu bytes took %.1f MB of heap at the peak, more than the limit of %.1f MB\n",
                 p.string().c_str(), bytes.size(), *taken / 1048576.0, limit / 1048576.0);
    ++overLimit;
  }
}
}  // namespace

int main(int argc, char** argv) {
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--heap-limit") == 0 && i + 2 < argc) {
      limitFactor = std::strtod(argv[i + 1], nullptr);
      limitConstant = std::strtoul(argv[i + 2], nullptr, 10) << 20;
      i += 2;
      continue;
    }
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) {
          runFile(e.path());
          ++count;
        }
    } else {
      runFile(p);
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return overLimit ? 1 : 0;
}
