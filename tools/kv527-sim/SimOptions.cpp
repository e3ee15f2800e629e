/*
 * Turns the command line into a SimOptions and reads script files of live samples. ParseOptions
 * walks the arguments once and fills the meter's configuration and its Faults, using small parsers
 * for numbers, frame picks and "A:B" pairs. The first failure ends the walk with a message and
 * leaves the options partly filled. ParseScript checks every line and replaces the caller's list
 * only when the whole text is valid, and LoadScript reads a file up to a size limit before handing
 * its text to ParseScript.
 */
#include "SimOptions.h"

#include <fstream>
#include <sstream>

namespace kv527sim {

const char* const kUsage =
    "Usage: kv527-sim [options]\n"
    "Runs a simulated KV527 meter on a pseudo-terminal and prints the device's path.\n"
    "\n"
    "  --link PATH            also make a symbolic link PATH to the device (removed on exit)\n"
    "  --demo                 memory holding a few generated data sets (default: empty memory)\n"
    "  --rec FILE             memory holding the image of a *.REC file\n"
    "  --protocol N           protocol version in the 'V' reply: 200 (11-byte frames) or 100 (10-byte)\n"
    "  --rate MS              live frame period while streaming (default 1000)\n"
    "  --no-pace              full speed both ways instead of a line paced at 9600 baud\n"
    "  --seed N               seed of the wandering readings (default 1)\n"
    "  --script FILE          live samples to send instead, one a line: status1 status2 rh t td\n"
    "                         (values in tenths; decimal or 0x hex; '#' starts a comment)\n"
    "  --loop                 start the script again after its last line\n"
    "  --verbose              trace each command heard and everything sent on stderr\n"
    "\n"
    "Faults (FRAMES: frame numbers from 1, \"3,7,12\", or \"every:N\"):\n"
    "  --junk FRAMES          junk bytes before these frames\n"
    "  --bad-end FRAMES       these frames end in 0x04 instead of 0x03\n"
    "  --bad-checksum FRAMES  these frames carry a wrong checksum\n"
    "  --split FRAMES         these frames go out in two writes 30 ms apart\n"
    "  --silence N:MS         after frame N the meter sends nothing for MS milliseconds\n"
    "  --no-answer CMD[:N]    the meter ignores command CMD (K, V, a, rtc, clock, int, Pi, wE, ...)\n"
    "                         the first N times, or always\n"
    "  --bad-block B[:N]      download block B (from 0) has a wrong checksum its first N times (1)\n"
    "  --short-block B[:N]    download block B is cut short its first N times (1)\n"
    "  --bad-cell AA[:V]      memory cell AA (hex) reads back V (default 0)\n"
    "  --hang-up-after N      close the line after N live frames\n"
    "  --hang-up-block B      close the line after download block B went out\n"
    "  --help                 this text\n";

namespace {
// Decimal, or hexadecimal with 0x (or always hexadecimal when `hex`); the whole text must be a number.
bool ParseNumber(const std::string& text, long long min, long long max, long long& value, bool hex = false) {
  std::string digits = text;
  int base = hex ? 16 : 10;
  // A 0x prefix switches to hexadecimal even for a decimal field; "0x" by itself is too short to
  // count as a prefix and then fails on the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  // Empty text is rejected here; the length cap bounds the input alongside the max check inside
  // the loop.
  if (digits.empty() || digits.size() > 18) return false;
  long long v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // Every limit is far below the 64-bit range, so stopping here keeps v from wrapping round.
    if (v > max) return false;
  }
  // The minimum is checked only at the end, because each digit can only make the value grow: "0"
  // given for --rate fails here.
  if (v < min) return false;
  value = v;
  return true;
}

bool ParsePick(const std::string& text, Pick& pick) {
  long long n;
  // "every:N" sets the period; list items are added to any frame numbers that an earlier use of
  // the same option gave.
  if (text.compare(0, 6, "every:") == 0) {
    if (!ParseNumber(text.substr(6), 1, 1000000, n)) return false;
    pick.every = static_cast<int>(n);
    return true;
  }
  std::stringstream list(text);
  std::string item;
  bool any = false;
  // Each comma-separated item must be a number from 1 upward: "3,,7" fails on its empty item.
  while (std::getline(list, item, ',')) {
    if (!ParseNumber(item, 1, 1000000000, n)) return false;
    pick.which.insert(static_cast<int>(n));
    any = true;
  }
  // Empty text yields no item and so is rejected.
  return any;
}

// "A" or "A:B"; B keeps its default when absent.
bool SplitPair(const std::string& text, std::string& a, std::string& b) {
  const auto colon = text.find(':');
  // Without a colon, a is the whole text and b keeps whatever the caller put in it. With a colon,
  // everything after the first colon goes to b, so "1:2:3" leaves "2:3", which then fails as a
  // number.
  a = text.substr(0, colon);
  if (colon == std::string::npos) return !a.empty();
  b = text.substr(colon + 1);
  return !a.empty() && !b.empty();
}

bool ParseBlockFault(const std::string& text, std::map<int, int>& faults) {
  // b starts as "1", so "--bad-block 4" makes block 4 go wrong once.
  std::string a, b = "1";
  long long block, times;
  if (!SplitPair(text, a, b) || !ParseNumber(a, 0, INT32_MAX, block) || !ParseNumber(b, 1, 1000000, times))
    return false;
  // A later fault for the same block replaces the count.
  faults[static_cast<int>(block)] = static_cast<int>(times);
  return true;
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
  Faults& f = o.config.meter.faults;
  // Pacing is set on before the loop, so --no-pace turns it off wherever it stands among the
  // arguments.
  o.config.pace = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    auto flag = [&](const char* name) { return opt == name; };
    std::string value;
    // takes uses the next argument as the value and throws when none is left; every error is a
    // thrown string, caught below.
    auto takes = [&](const char* name) {
      if (opt != name) return false;
      if (i + 1 >= args.size()) throw std::string(opt + " needs a value");
      value = args[++i];
      return true;
    };
    auto bad = [&]() { return std::string("invalid value for ") + opt + ": " + value; };
    long long n = 0;
    try {
      if (flag("--help") || flag("-h")) {
        o.help = true;
      } else if (flag("--demo")) {
        o.demo = true;
      } else if (flag("--no-pace")) {
        o.config.pace = false;
      } else if (flag("--loop")) {
        o.config.meter.loopScript = true;
      } else if (flag("--verbose")) {
        o.verbose = true;
      } else if (takes("--link")) {
        o.config.linkPath = value;
      } else if (takes("--rec")) {
        o.recPath = value;
      } else if (takes("--script")) {
        o.scriptPath = value;
      } else if (takes("--protocol")) {
        if (!ParseNumber(value, 0, 255, n)) throw bad();
        o.config.meter.protocolVersion = static_cast<uint8_t>(n);
      } else if (takes("--rate")) {
        if (!ParseNumber(value, 1, 3600000, n)) throw bad();
        o.config.framePeriodMs = static_cast<int>(n);
      } else if (takes("--seed")) {
        if (!ParseNumber(value, 0, UINT32_MAX, n)) throw bad();
        o.config.meter.seed = static_cast<uint32_t>(n);
      } else if (takes("--junk")) {
        if (!ParsePick(value, f.junk)) throw bad();
      } else if (takes("--bad-end")) {
        if (!ParsePick(value, f.badEnd)) throw bad();
      } else if (takes("--bad-checksum")) {
        if (!ParsePick(value, f.badChecksum)) throw bad();
      } else if (takes("--split")) {
        if (!ParsePick(value, f.split)) throw bad();
      } else if (takes("--silence")) {
        std::string a, b;
        long long ms;
        // Unlike the other pairs, both halves are required here: "--silence 5" fails, while
        // "5:250" silences the meter for 250 ms after frame 5.
        if (!SplitPair(value, a, b) || b.empty() || !ParseNumber(a, 1, INT32_MAX, n) ||
            !ParseNumber(b, 1, 3600000, ms))
          throw bad();
        f.silenceAfterFrame = static_cast<int>(n);
        f.silenceMs = static_cast<int>(ms);
      } else if (takes("--no-answer")) {
        std::string a, b;
        if (!SplitPair(value, a, b)) throw bad();
        if (!b.empty() && !ParseNumber(b, 1, 1000000, n)) throw bad();
        // Without a count the command is never answered (-1): "K" maps to -1 and "K:2" to 2.
        f.noAnswer[a] = b.empty() ? -1 : static_cast<int>(n);
      } else if (takes("--bad-block")) {
        if (!ParseBlockFault(value, f.badChecksumBlocks)) throw bad();
      } else if (takes("--short-block")) {
        if (!ParseBlockFault(value, f.shortBlocks)) throw bad();
      } else if (takes("--bad-cell")) {
        std::string a, b = "0";
        long long cell;
        // The cell is always read as hex, so "1F" is cell 31; the value is decimal unless written
        // with 0x, and defaults to 0.
        if (!SplitPair(value, a, b) || !ParseNumber(a, 0, 255, cell, true) || !ParseNumber(b, 0, 255, n))
          throw bad();
        f.badCells[static_cast<int>(cell)] = static_cast<uint8_t>(n);
      } else if (takes("--hang-up-after")) {
        if (!ParseNumber(value, 1, INT32_MAX, n)) throw bad();
        f.hangUpAfterFrames = static_cast<int>(n);
      } else if (takes("--hang-up-block")) {
        if (!ParseNumber(value, 0, INT32_MAX, n)) throw bad();
        f.hangUpAfterBlock = static_cast<int>(n);
      } else {
        throw std::string("unknown option: " + opt);
      }
    } catch (const std::string& message) {
      error = message;
      return false;
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (o.demo && !o.recPath.empty()) {
    error = "--demo and --rec exclude each other";
    return false;
  }
  return true;
}

bool ParseScript(const std::string& text, std::vector<LiveSample>& script, std::string& error) {
  std::vector<LiveSample> samples;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Everything from the first '#' onward is dropped; without a '#' the line stays whole.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // Blank and comment-only lines are skipped but still counted, so the line numbers in error
    // messages match the file.
    if (f.empty()) continue;
    long long v[5];
    bool ok = f.size() == 5;
    // Status bytes range over 0-255 and the three values over 0-65535: "0x40 0 523 231 120" is a
    // valid line.
    for (size_t i = 0; ok && i < 5; ++i) ok = ParseNumber(f[i], 0, i < 2 ? 255 : 65535, v[i]);
    if (!ok) {
      error = "line " + std::to_string(number) + ": expected status1 status2 rh t td";
      return false;
    }
    samples.push_back(LiveSample{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                 static_cast<uint16_t>(v[2]), static_cast<uint16_t>(v[3]),
                                 static_cast<uint16_t>(v[4])});
  }
  if (samples.empty()) {
    error = "no samples";
    return false;
  }
  // The caller's script changes only after every line has parsed.
  script = std::move(samples);
  return true;
}

bool LoadScript(const std::string& path, std::vector<LiveSample>& script, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // A script is a few lines; a file that goes on and on (a device, say) is not one.
  const size_t limit = 16u << 20;
  std::string text;
  char buf[65536];
  // Reading stops once the text passes 16 MiB, so at most one more 64 KiB chunk is read beyond the
  // limit.
  while (in && text.size() <= limit) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  if (text.size() > limit) {
    error = path + ": too large for a script";
    return false;
  }
  if (!ParseScript(text, script, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace kv527sim
