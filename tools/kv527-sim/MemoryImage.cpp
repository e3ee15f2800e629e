/*
 * Builds, reads and loads byte images of the meter's logger memory. BuildMemoryImage lays out a
 * blank header, then each set's fixed bytes, records and trailer; PutHeader then stores the set
 * count, the last used address and the interval. The readers SetCount, LastAddress and
 * DownloadSize go through MemoryByte, so a short image reads as erased. DemoMemoryImage passes
 * random-walk readings through EncodeRecord into BuildMemoryImage, and LoadRecFile takes an image
 * from disk after checking only its size.
 */
#include "MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "Random.h"

namespace kv527sim {

namespace {
// The magnitude is stored in tenths, rounded and capped at 15 bits, with the sign kept apart.
// Example: 23.46 gives 235 (0x00EB), and 5000 gives 32767.
uint16_t Tenths15(double value) {
  const double t = std::round(std::fabs(value) * 10.0);
  return static_cast<uint16_t>(std::min(t, 32767.0));
}

void PutHeader(Bytes& image, uint16_t setCount, uint32_t lastAddress, int intervalMinutes,
               int intervalSeconds) {
  image[9] = static_cast<uint8_t>(setCount >> 8);
  image[10] = static_cast<uint8_t>(setCount & 0xFF);
  image[11] = static_cast<uint8_t>((lastAddress >> 16) & 0xFF);
  image[12] = static_cast<uint8_t>((lastAddress >> 8) & 0xFF);
  image[13] = static_cast<uint8_t>(lastAddress & 0xFF);
  image[14] = ToBcd(intervalMinutes);
  image[15] = ToBcd(intervalSeconds);
}

Bytes BlankHeader() {
  Bytes image(kHeaderSize, 0xFF);
  // The first nine header bytes are zero and the rest stay erased (0xFF) until PutHeader fills
  // bytes 9 to 15.
  std::fill(image.begin(), image.begin() + 9, 0x00);
  return image;
}
}  // namespace

std::array<uint8_t, 4> EncodeRecord(double rh, double temperature) {
  const uint16_t h = Tenths15(rh);
  const uint16_t t = Tenths15(temperature);
  // The sign bit is set only when the rounded magnitude is nonzero, so -0.04 encodes as plain
  // zero.
  return {static_cast<uint8_t>((h >> 8) | (rh < 0 && h ? 0x80 : 0)), static_cast<uint8_t>(h & 0xFF),
          static_cast<uint8_t>((t >> 8) | (temperature < 0 && t ? 0x80 : 0)), static_cast<uint8_t>(t & 0xFF)};
}

uint16_t SetCount(const Bytes& image) {
  return static_cast<uint16_t>(MemoryByte(image, 9) << 8 | MemoryByte(image, 10));
}

uint32_t LastAddress(const Bytes& image) {
  return static_cast<uint32_t>(MemoryByte(image, 11)) << 16 |
         static_cast<uint32_t>(MemoryByte(image, 12)) << 8 | MemoryByte(image, 13);
}

uint64_t DownloadSize(const Bytes& image) {
  const uint64_t total = static_cast<uint64_t>(LastAddress(image)) + 1;
  // Example: a last address of 299 means 300 bytes, rounded up to 320, which is five 64-byte
  // blocks. The 64-bit arithmetic keeps a full 24-bit address from overflowing.
  return (total + kBlockSize - 1) / kBlockSize * kBlockSize;
}

uint8_t MemoryByte(const Bytes& image, uint64_t offset) {
  return offset < image.size() ? image[offset] : 0xFF;
}

Bytes BuildMemoryImage(const std::vector<RecordedSet>& sets, int intervalMinutes, int intervalSeconds) {
  Bytes image = BlankHeader();
  for (const RecordedSet& s : sets) {
    // Each set takes 14 leading bytes, four bytes per record and two trailing zeros. A set with
    // more than 65535 records is cut to 65535, so its count fits in the two count bytes.
    const size_t count = std::min<size_t>(s.records.size(), 0xFFFF);
    image.push_back(0xA5);
    image.push_back(0x00);
    image.push_back(s.fahrenheit ? 0x08 : 0x00);
    for (int v :
         {s.start.year - 2000, s.start.month, s.start.day, s.start.hour, s.start.minute, s.start.second})
      image.push_back(ToBcd(v));
    image.push_back(ToBcd(s.intervalMinutes));
    image.push_back(ToBcd(s.intervalSeconds));
    image.push_back(0x00);
    image.push_back(static_cast<uint8_t>(count >> 8));
    image.push_back(static_cast<uint8_t>(count & 0xFF));
    for (size_t i = 0; i < count; ++i) image.insert(image.end(), s.records[i].begin(), s.records[i].end());
    image.push_back(0x00);
    image.push_back(0x00);
  }
  // The header's interval comes from the arguments, not from any set. The last address is the
  // image's final byte, capped at 24 bits.
  PutHeader(image, static_cast<uint16_t>(std::min<size_t>(sets.size(), 0xFFFF)),
            static_cast<uint32_t>(std::min<size_t>(image.size() - 1, 0xFFFFFF)), intervalMinutes,
            intervalSeconds);
  return image;
}

Bytes EmptyMemoryImage(int intervalMinutes, int intervalSeconds) {
  Bytes image = BlankHeader();
  // An empty memory's last address is 255, so a download of it is the header alone.
  PutHeader(image, 0, kHeaderSize - 1, intervalMinutes, intervalSeconds);
  return image;
}

Bytes DemoMemoryImage(uint32_t seed, const CivilTime& now) {
  Random random(seed);
  struct Plan {
    int daysBack, hour, minute, intervalSeconds, records;
    bool fahrenheit;
  };
  // Two days of short and long recordings, the last one in °F.
  const Plan plans[] = {{2, 9, 0, 2, 150, false}, {1, 14, 30, 60, 480, false}, {0, -1, 0, 10, 240, true}};
  std::vector<RecordedSet> sets;
  const int64_t nowSeconds = ToSeconds(now);
  for (const Plan& p : plans) {
    RecordedSet s;
    int64_t start;
    if (p.hour < 0) {
      // A negative hour means a set that ends one hour before now: 240 records 10 seconds apart
      // start 6000 seconds back.
      start = nowSeconds - 3600 - static_cast<int64_t>(p.records) * p.intervalSeconds;
    } else {
      CivilTime day = FromSeconds(nowSeconds - p.daysBack * 86400LL);
      day.hour = p.hour;
      day.minute = p.minute;
      day.second = 0;
      start = ToSeconds(day);
    }
    s.start = FromSeconds(start);
    // 60 seconds becomes 1 minute 0 seconds; 2 seconds stays 0 minutes 2 seconds.
    s.intervalMinutes = p.intervalSeconds / 60;
    s.intervalSeconds = p.intervalSeconds % 60;
    s.fahrenheit = p.fahrenheit;
    double rh = random.Uniform(40, 60), t = random.Uniform(19, 25);
    for (int i = 0; i < p.records; ++i) {
      rh = std::clamp(rh + random.Uniform(-0.6, 0.6), 20.0, 90.0);
      t = std::clamp(t + random.Uniform(-0.15, 0.15), 5.0, 35.0);
      s.records.push_back(EncodeRecord(rh, p.fahrenheit ? t * 9.0 / 5.0 + 32.0 : t));
    }
    sets.push_back(std::move(s));
  }
  return BuildMemoryImage(sets);
}

bool LoadRecFile(const std::string& path, Bytes& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // One byte more than a 24-bit address space can hold tells an oversized file apart.
  const size_t limit = (static_cast<size_t>(1) << 24) + 1;
  Bytes data;
  char buf[65536];
  // Reads in 64 KiB chunks until end of file or until the limit is passed. The last chunk can
  // overshoot the limit, and the size check below still catches that.
  while (in && data.size() < limit) {
    in.read(buf, sizeof buf);
    data.insert(data.end(), buf, buf + in.gcount());
  }
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  if (data.size() < static_cast<size_t>(kHeaderSize)) {
    error = path + " is not a memory image: shorter than its 256-byte header";
    return false;
  }
  if (data.size() >= limit) {
    error = path + " is not a memory image: larger than the meter's address space";
    return false;
  }
  image = std::move(data);
  return true;
}

}  // namespace kv527sim
