// What the reply waits cost: a whole memory download from a meter on a serial device (the
// simulated meter, paced at 9600 baud), its reply waits blocking in the port or spinning on the
// count as they once did. Prints the time taken against the line's own limit and the processor
// time the waits used.
//
//   bench_reply_wait DEVICE [--spin]
#include <sys/resource.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Clock.h"
#include "MeterFrames.h"
#include "PosixComPort.h"

namespace {

constexpr int kReplyLength = 10;
constexpr int kBlockLength = 65;
// Two seconds in days (2 / 86,400), the unit the clock's times are kept in.
constexpr double kTwoSeconds = 2.0 / 86400.0;
// Start bit, eight data bits and stop bit: 10 / 9600 s ≈ 1.04 ms a byte.
constexpr double kSecondsPerByte = 10.0 / 9600.0;  // 8N1 at 9600 baud

// Includes the process's user and system time, so a spinning wait shows up as processor use.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Blocking mode hands the two-second wait to WaitForReply. Spinning mode polls the pending count
// in an empty loop until enough bytes arrive or time runs out. Either way the result is whether
// count bytes are waiting.
bool Wait(TComPort& port, Clock& clock, int count, bool spin) {
  WallClockWait wait(clock, kTwoSeconds);
  if (!spin) return WaitForReply(port, count, wait);
  while (port.PendingInputCount() < count && !wait.Over()) {
  }
  return port.PendingInputCount() >= count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DEVICE [--spin]\n", argv[0]);
    return 2;
  }
  const bool spin = argc > 2 && std::strcmp(argv[2], "--spin") == 0;
  SystemClock clock;
  PosixComPort port;
  port.SetDeviceName(QString::fromLocal8Bit(argv[1]));
  port.SetActive(true);

  // Whatever arrives during the second's pause is purged, so the download's reply starts in an
  // empty buffer.
  WriteCommand(port, 'c');
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  port.PurgeInput();

  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  std::vector<uint8_t> image;
  uint8_t buffer[512];
  WriteCommand(port, 'P');
  if (!Wait(port, clock, kReplyLength, spin)) {
    std::fprintf(stderr, "no reply to the download command\n");
    return 1;
  }
  port.Read(buffer, kReplyLength);
  long long lineBytes = kReplyLength;
  size_t expected = 0;
  int errors = 0;
  // The error count is never reset, so three failures in all end the download.
  while (errors < 3) {
    Wait(port, clock, kBlockLength, spin);
    const int waiting = port.PendingInputCount();
    // A short block is drained and answered with 'n'.
    if (waiting < kBlockLength) {
      port.Read(buffer, waiting);
      ++errors;
      WriteCommand(port, 'n');
      continue;
    }
    // Reads up to 512 bytes, though only one 65-byte block is added to lineBytes.
    port.Read(buffer, std::min<int>(waiting, sizeof buffer));
    lineBytes += kBlockLength;
    uint8_t sum = 0;
    // The 65th byte must equal the low eight bits of the sum of the 64 data bytes.
    for (int i = 0; i < 64; ++i) sum = static_cast<uint8_t>(sum + buffer[i]);
    if (sum != buffer[64]) {
      ++errors;
      WriteCommand(port, 'n');
      continue;
    }
    WriteCommand(port, 'y');
    image.insert(image.end(), buffer, buffer + 64);
    if (image.size() == 256) {
      // After four blocks, bytes 11–13 hold a big-endian last address. One past it, rounded up to
      // 64, is the length. For example, 0x00FFFF gives 65,536, which is 1,024 blocks.
      expected = ((static_cast<size_t>(image[11]) << 16) | (image[12] << 8) | image[13]) + 1;
      expected = (expected + 63) / 64 * 64;
    }
    if (image.size() >= 256 && image.size() >= expected) break;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  // For example, 10 + 1,024 × 65 = 66,570 bytes gives 69.34 s.
  const double limit = static_cast<double>(lineBytes) * kSecondsPerByte;
  std::printf(
      "mode %s: %zu bytes in %.2f s (line limit %.2f s, +%.2f %%), processor %.3f s = %.2f %% of a core%s\n",
      spin ? "spinning" : "blocking", image.size(), seconds, limit, (seconds / limit - 1) * 100, cpu,
      100 * cpu / seconds, errors >= 3 ? ", ended by errors" : "");
  port.SetActive(false);
  return errors >= 3 ? 1 : 0;
}
