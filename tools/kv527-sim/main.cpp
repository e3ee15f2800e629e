// kv527-sim: the simulated meter as a program, for the demo and for trying the program by hand.
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "SimOptions.h"

using namespace kv527sim;

// Exit codes: 2 for bad options, 1 when a memory file, a script or the pseudo-terminal fails, 0
// after a stop signal or a hang-up.
int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "kv527-sim: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  MeterSettings& meter = options.config.meter;
  // The demo image is built first, so a rec file given as well is loaded afterwards into the same
  // memory.
  if (options.demo) meter.memory = DemoMemoryImage(meter.seed, LocalNow());
  if (!options.recPath.empty() && !LoadRecFile(options.recPath, meter.memory, error)) {
    std::fprintf(stderr, "kv527-sim: %s\n", error.c_str());
    return 1;
  }
  if (!options.scriptPath.empty() && !LoadScript(options.scriptPath, meter.script, error)) {
    std::fprintf(stderr, "kv527-sim: %s\n", error.c_str());
    return 1;
  }
  if (options.verbose) {
    options.config.trace = [](const std::string& line) {
      timespec ts{};
      clock_gettime(CLOCK_MONOTONIC, &ts);
      std::fprintf(stderr, "[%ld.%03ld] %s\n", static_cast<long>(ts.tv_sec), ts.tv_nsec / 1000000,
                   line.c_str());
    };
  }

  // The signals are taken here, by sigtimedwait; the meter's thread inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // The mask is set before the meter is constructed and started, so its thread starts with these
  // signals blocked and none of them can hit that thread with the default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  SimulatedMeter sim(options.config);
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "kv527-sim: %s\n", error.c_str());
    return 1;
  }
  // Flushed at once so a parent reading stdout through a pipe gets the slave path before the meter
  // goes idle.
  std::printf("%s\n", sim.SlavePath().c_str());
  std::fflush(stdout);

  const timespec tick{0, 200 * 1000 * 1000};
  // sigtimedwait returns -1 on each 200 ms timeout or interruption, which polls for a hang-up; a
  // stop signal returns its number and ends the loop.
  while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
    if (sim.Status().hungUp) {
      std::fprintf(stderr, "kv527-sim: line closed (hang-up fault)\n");
      break;
    }
  }
  sim.Stop();
  return 0;
}
