#pragma once
// The kv527-sim command line: options to the meter's configuration.
#include <string>
#include <vector>

#include "SimulatedMeter.h"

namespace kv527sim {

struct SimOptions {
  SimConfig config;
  bool demo = false;
  std::string recPath;
  std::string scriptPath;
  bool verbose = false;
  bool help = false;
};

extern const char* const kUsage;

// Parses the arguments after the program name. False, with a message, for an unknown option, a
// missing or malformed value, or options that exclude each other.
bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// Reads a script of live samples: one per line, "status1 status2 rh temperature dewpoint" (values in
// tenths, numbers in decimal or 0x hex); blank lines and text after '#' are ignored.
bool LoadScript(const std::string& path, std::vector<LiveSample>& script, std::string& error);
bool ParseScript(const std::string& text, std::vector<LiveSample>& script, std::string& error);

}  // namespace kv527sim
