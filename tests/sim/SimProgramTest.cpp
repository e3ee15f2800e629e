// The kv527-sim program: its command line, its scripts, and how it starts and stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ProgramSide.h"
#include "SimOptions.h"

using namespace kv527sim;

// A bare value such as --no-answer K means never answered (-1), and --bad-block 3 means one time.
// Cell numbers are hex with or without 0x, a bare cell gets value 0, and --seed reads 0x10 as 16.
TEST(SimOptions, TurnsOptionsIntoTheMetersConfiguration) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--link",     "/tmp/x",
                            "--protocol", "100",
                            "--rate",     "250",
                            "--no-pace",  "--seed",
                            "0x10",       "--junk",
                            "every:3",    "--bad-end",
                            "2,5",        "--silence",
                            "4:1500",     "--no-answer",
                            "K",          "--no-answer",
                            "rtc:2",      "--bad-block",
                            "3",          "--short-block",
                            "7:2",        "--bad-cell",
                            "AF",         "--bad-cell",
                            "0x9F:5",     "--hang-up-after",
                            "20",         "--hang-up-block",
                            "9",          "--demo"},
                           o, error))
      << error;
  const Faults& f = o.config.meter.faults;
  EXPECT_EQ(o.config.linkPath, "/tmp/x");
  EXPECT_EQ(o.config.meter.protocolVersion, 100);
  EXPECT_EQ(o.config.framePeriodMs, 250);
  EXPECT_FALSE(o.config.pace);
  EXPECT_EQ(o.config.meter.seed, 16u);
  EXPECT_EQ(f.junk.every, 3);
  EXPECT_EQ(f.badEnd.which, (std::set<int>{2, 5}));
  EXPECT_EQ(f.silenceAfterFrame, 4);
  EXPECT_EQ(f.silenceMs, 1500);
  EXPECT_EQ(f.noAnswer, (std::map<std::string, int>{{"K", -1}, {"rtc", 2}}));
  EXPECT_EQ(f.badChecksumBlocks, (std::map<int, int>{{3, 1}}));
  EXPECT_EQ(f.shortBlocks, (std::map<int, int>{{7, 2}}));
  EXPECT_EQ(f.badCells, (std::map<int, uint8_t>{{0xAF, 0}, {0x9F, 5}}));
  EXPECT_EQ(f.hangUpAfterFrames, 20);
  EXPECT_EQ(f.hangUpAfterBlock, 9);
  EXPECT_TRUE(o.demo);

  SimOptions defaults;
  ASSERT_TRUE(ParseOptions({}, defaults, error));
  EXPECT_TRUE(defaults.config.pace) << "the program paces at 9600 baud unless told not to";
  EXPECT_EQ(defaults.config.meter.protocolVersion, 200);
}

TEST(SimOptions, RefusesMalformedCommandLines) {
  // Each value must fit its field: a protocol of 256 exceeds a byte, 100 as a hex cell is 0x100,
  // and a seed of 99999999999 is refused even though it fits in 64 bits. --demo and --rec exclude
  // each other.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--link"},
      {"--protocol", "256"},
      {"--rate", "0"},
      {"--rate", "1e3"},
      {"--junk", "every:"},
      {"--junk", "3,,4"},
      {"--bad-end", "0"},
      {"--silence", "4"},
      {"--silence", "4:"},
      {"--no-answer", ":3"},
      {"--no-answer", "K:0"},
      {"--bad-block", "-1"},
      {"--bad-cell", "100"},
      {"--bad-cell", "AF:256"},
      {"--seed", "99999999999"},
      // Beyond 64 bits: must not wrap round to an accepted value (2^64 + 100).
      {"--protocol", "0x10000000000000064"},
      {"--seed", "0xFFFFFFFFFFFFFFFFFF"},
      {"--demo", "--rec", "a.rec"},
  };
  for (const auto& args : cases) {
    SimOptions o;
    std::string error;
    EXPECT_FALSE(ParseOptions(args, o, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(SimOptions, ReadsScriptsOfLiveSamples) {
  std::vector<LiveSample> script;
  std::string error;
  // Each line holds five numbers, decimal or 0x hex; blank lines, leading spaces and # comments
  // are skipped.
  ASSERT_TRUE(
      ParseScript("# overload, then a cold °F reading\n"
                  "0x40 0 0xFFFF 250 100\n\n"
                  "  0x48 0xA0 455 31 0x12  # trailing comment\n",
                  script, error))
      << error;
  EXPECT_EQ(script, (std::vector<LiveSample>{{0x40, 0x00, 0xFFFF, 250, 100}, {0x48, 0xA0, 455, 31, 0x12}}));

  // Refused: a script with no samples, four or six numbers on a line, 256 where a byte goes, 65536
  // where 16 bits go, and a word that is not a number.
  for (const char* bad :
       {"", "# nothing\n", "1 2 3 4\n", "1 2 3 4 5 6\n", "256 0 0 0 0\n", "0 0 65536 0 0\n", "0 0 x 0 0\n"}) {
    std::vector<LiveSample> kept = {{}};
    EXPECT_FALSE(ParseScript(bad, kept, error)) << bad;
    EXPECT_EQ(kept.size(), 1u) << "a bad script leaves the previous one";
  }
}

namespace {
// Starts kv527-sim with `args`; its standard output comes through `out`.
pid_t Spawn(const std::vector<std::string>& args, FILE*& out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, and the child's copy of the read end
  // is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv = {const_cast<char*>(KV527_SIM_PROGRAM)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // A failed spawn yields -1, but the pipe's read end is still handed back through out.
  if (posix_spawn(&pid, KV527_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end, so reads see end of file once the child exits.
  close(pipeFds[1]);
  out = fdopen(pipeFds[0], "r");
  return pid;
}

std::string ReadLine(FILE* in) {
  char line[512] = {};
  // fgets keeps at most 511 characters; end of file or an error gives an empty string.
  if (!fgets(line, sizeof line, in)) return {};
  std::string s = line;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}
}  // namespace

TEST(SimProgram, PrintsItsDeviceLinksItAndCleansUpOnEachStopSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    // The path carries the test's process id and the signal, so runs and iterations do not
    // collide.
    const std::string link = "/tmp/kv527-sim-test-" + std::to_string(getpid()) + "-" + std::to_string(sig);
    // A link an earlier run left behind is taken over.
    ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0);
    FILE* out = nullptr;
    // --no-pace keeps the reply from being paced at the meter's baud rate.
    const pid_t pid = Spawn({"--link", link, "--demo", "--no-pace"}, out);
    ASSERT_GT(pid, 0);
    const std::string device = ReadLine(out);
    // rfind from position 0 checks only for the prefix.
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);

    ProgramSide port;
    ASSERT_TRUE(port.Open(link));
    port.Send("K");
    const Bytes reply = port.Take(4);
    // The meter answers 'K' with its number and a carriage return.
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "527\r");
    port.Close();

    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Either stop signal must end the program normally, with status 0, and remove the link.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is gone";
    fclose(out);
  }
}

TEST(SimProgram, ExitsWithAMessageOnBadArgumentsOrFiles) {
  const std::string foreignLink = "/tmp/kv527-sim-foreign-" + std::to_string(getpid());
  ASSERT_EQ(symlink("/etc/hostname", foreignLink.c_str()), 0);
  // Status 2 is for an unknown option, and 1 for a file or link that cannot be used: a missing
  // recording or script, a directory as the link, or a link pointing at an ordinary file, unlike
  // the stale /dev/pts link the test above sees taken over.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {{{"--frobnicate"}, 2},
               {{"--rec", "/nonexistent/x.rec"}, 1},
               {{"--script", "/nonexistent/s"}, 1},
               {{"--link", "/tmp"}, 1},
               {{"--link", foreignLink}, 1}};
  for (const auto& c : cases) {
    FILE* out = nullptr;
    const pid_t pid = Spawn(c.args, out);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << c.args.back();
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args.back();
    // out is closed only after waitpid, so the child never writes into a pipe that has no reader.
    fclose(out);
  }
  char target[256] = {};
  // The refused link keeps its target; the string ends in a null because target starts zeroed and
  // one byte is held back from readlink.
  EXPECT_GT(readlink(foreignLink.c_str(), target, sizeof target - 1), 0) << "a link that is not ours stays";
  EXPECT_STREQ(target, "/etc/hostname");
  unlink(foreignLink.c_str());
}
