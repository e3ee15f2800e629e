// The memory images the simulated meter downloads: the layout it writes and the files it loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "MemoryImage.h"
#include "MeterProtocol.h"

using namespace kv527sim;

// The image is 256 bytes ahead of the first set, then the set: 14 bytes of header, 4 for each of
// the two records and 2 closing bytes, 280 in all.
TEST(MemoryImage, WritesEachSetInTheMetersLayout) {
  RecordedSet set;
  set.start = {2024, 3, 5, 14, 7, 9};
  set.intervalMinutes = 1;
  set.intervalSeconds = 30;
  set.fahrenheit = true;
  set.records = {EncodeRecord(56.7, -3.2), EncodeRecord(100.0, 212.5)};
  const Bytes image = BuildMemoryImage({set}, 99, 99);

  ASSERT_EQ(image.size(), 256u + 14 + 8 + 2);
  // Bytes 11 to 13 hold the last used address, 0x000117 = 279, one below the 280 bytes; the two
  // 0x99 bytes carry the 99, 99 arguments.
  EXPECT_EQ(Bytes(image.begin() + 9, image.begin() + 16), (Bytes{0x00, 0x01, 0x00, 0x01, 0x17, 0x99, 0x99}));
  // The set opens with 0xA5, and the 0x08 bit of its third byte marks Fahrenheit. Bytes 3 to 8 are
  // the start time in BCD, with the year counted from 2000. Bytes 9 and 10 are the interval of 1
  // min 30 s, and bytes 12 and 13 are the record count.
  const Bytes expectedSet = {0xA5, 0x00, 0x08, 0x24, 0x03, 0x05, 0x14,
                             0x07, 0x09, 0x01, 0x30, 0x00, 0x00, 0x02,  // record count
                             0x02, 0x37, 0x80, 0x20,                    // 56.7 %, -3.2
                             0x03, 0xE8, 0x08, 0x4D,                    // 100.0 %, 212.5
                             0x00, 0x00};
  EXPECT_EQ(Bytes(image.begin() + 256, image.end()), expectedSet);
  EXPECT_EQ(LastAddress(image), image.size() - 1);
  EXPECT_EQ(SetCount(image), 1);
}

// The download size is the last address plus one, rounded up to whole 64-byte blocks: 0x0000FF
// gives 256, 0x000100 (256) gives 320, 0x00FFFF gives 65536 and 0x01003F (65599) gives 65600.
TEST(MemoryImage, DownloadCoversTheLastAddressInWholeBlocks) {
  const struct {
    uint8_t b11, b12, b13;
    uint64_t size;
  } cases[] = {
      {0x00, 0x00, 0xFF, 256}, {0x00, 0x01, 0x00, 320}, {0x00, 0xFF, 0xFF, 65536}, {0x01, 0x00, 0x3F, 65600}};
  for (const auto& c : cases) {
    Bytes image = EmptyMemoryImage();
    image[11] = c.b11;
    image[12] = c.b12;
    image[13] = c.b13;
    EXPECT_EQ(DownloadSize(image), c.size) << int(c.b12) << " " << int(c.b13);
  }
  const Bytes image = EmptyMemoryImage();
  EXPECT_EQ(MemoryByte(image, 255), 0xFF);
  EXPECT_EQ(MemoryByte(image, 1u << 24), 0xFF) << "beyond the image the memory reads as erased";
}

TEST(MemoryImage, DemoMemoryHoldsSetsThatFitTheLayout) {
  const Bytes image = DemoMemoryImage(5, {2024, 2, 29, 8, 0, 0});
  ASSERT_GE(SetCount(image), 1);
  EXPECT_LE(LastAddress(image), kMemoryCapacity - 1) << "it fits the meter's memory";
  size_t at = 256;
  bool sawFahrenheit = false;
  for (int i = 0; i < SetCount(image); ++i) {
    ASSERT_LT(at + 14, image.size());
    EXPECT_EQ(image[at], 0xA5) << "set " << i;
    sawFahrenheit |= (image[at + 2] & 0x08) != 0;
    CivilTime start{2000 + FromBcd(image[at + 3]), FromBcd(image[at + 4]), FromBcd(image[at + 5]),
                    FromBcd(image[at + 6]),        FromBcd(image[at + 7]), FromBcd(image[at + 8])};
    EXPECT_TRUE(IsValid(start)) << "set " << i;
    EXPECT_LT(ToSeconds(start), ToSeconds({2024, 2, 29, 8, 0, 0})) << "recorded before now";
    const size_t count = image[at + 12] << 8 | image[at + 13];
    EXPECT_GT(count, 0u);
    // Each set takes 16 bytes besides its 4-byte records, so the next set starts right after the
    // previous set's closing bytes.
    at += 16 + 4 * count;
  }
  EXPECT_EQ(at - 1, LastAddress(image)) << "the last set ends at the last used address";
  EXPECT_TRUE(sawFahrenheit);
}

TEST(MemoryImage, LoadsRecFilesAndRefusesWhatCannotBeOne) {
  char folder[] = "/tmp/kv527-rec-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  auto write = [&](const std::string& name, size_t size) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
    return dir + "/" + name;
  };
  // A file shorter than the 256-byte header, and a directory, are refused just like a missing
  // file.
  const struct {
    std::string path;
    bool ok;
  } cases[] = {{dir + "/missing.rec", false},
               {write("short.rec", 255), false},
               {write("header.rec", 256), true},
               {write("sets.rec", 3000), true},
               {dir, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes image = {1, 2, 3};
    std::string error;
    EXPECT_EQ(LoadRecFile(c.path, image, error), c.ok);
    if (c.ok) {
      EXPECT_GE(image.size(), 256u);
      // The file's byte 255 is 255*7 = 1785, stored as 1785 mod 256 = 249, which shows the header
      // came from the file.
      EXPECT_EQ(image[255], static_cast<uint8_t>(255 * 7));
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(image, (Bytes{1, 2, 3})) << "a failed load keeps what was there";
    }
  }
  for (const char* name : {"short.rec", "header.rec", "sets.rec"}) std::remove((dir + "/" + name).c_str());
  rmdir(folder);
}

// 2000 is a leap year as a multiple of 400, while 2100 is not, being a multiple of 100 only; each
// valid time must survive the trip to seconds and back.
TEST(CivilTime, CountsSecondsAcrossMonthsYearsAndLeapDays) {
  const struct {
    CivilTime t;
    bool valid;
  } cases[] = {{{2024, 2, 29, 23, 59, 59}, true},  {{2023, 2, 29, 0, 0, 0}, false},
               {{2000, 2, 29, 12, 0, 0}, true},    {{2100, 2, 29, 0, 0, 0}, false},
               {{2085, 12, 31, 23, 59, 59}, true}, {{2024, 13, 1, 0, 0, 0}, false},
               {{2024, 4, 31, 0, 0, 0}, false},    {{2024, 1, 1, 24, 0, 0}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsValid(c.t), c.valid) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    if (!c.valid) continue;
    const CivilTime back = FromSeconds(ToSeconds(c.t));
    EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.minute, back.second}),
              std::vector<int>({c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute, c.t.second}));
  }
  // 2024 has a 29 February, so 28 February to 1 March is two days.
  EXPECT_EQ(ToSeconds({2024, 3, 1, 0, 0, 0}) - ToSeconds({2024, 2, 28, 0, 0, 0}), 2 * 86400);
  EXPECT_EQ(ToSeconds({2000, 1, 1, 0, 0, 0}), 0);
}

// The sign bits follow the values while other given bits pass through: row two's 0x01 becomes 0xA1
// with both values negative, and row four's 0xA0 becomes 0x80 because only the dew point is
// negative. Magnitudes are in tenths, so 5.75 becomes 58.
TEST(LiveSamples, CarryTheSignsOfTemperatureAndDewPointInStatus2) {
  const struct {
    double rh, t, td;
    uint8_t status2Bits;
    LiveSample expected;
  } cases[] = {
      {45.6, 23.4, 10.9, 0x00, {0x40, 0x00, 456, 234, 109}},
      {80.0, -3.2, -5.75, 0x01, {0x40, 0xA1, 800, 32, 58}},
      {5.0, -0.01, 0.0, 0x00, {0x40, 0x00, 50, 0, 0}},  // a negative zero shows no minus
      {100.0, 25.0, -1.0, 0xA0, {0x40, 0x80, 1000, 250, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(SampleOf(c.rh, c.t, c.td, 0x40, c.status2Bits), c.expected) << c.t;
}
