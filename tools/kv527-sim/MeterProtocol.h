#pragma once
// The meter's side of the wire: what its replies and live frames look like, and how it cuts the
// program's 10-byte command frames out of the bytes it receives. Pure functions, no I/O.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv527sim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr int kCommandFrameLength = 10;
constexpr int kBlockSize = 64;
constexpr int kHeaderSize = 256;

// One live frame's content: the two status bytes and the three values in tenths (unsigned; the
// signs of temperature and dew point are bits 5 and 7 of status2).
struct LiveSample {
  uint8_t status1 = 0x40;  // auto power-off on, the meter's usual state
  uint8_t status2 = 0x00;
  uint16_t value1 = 0;  // %RH
  uint16_t value2 = 0;  // temperature
  uint16_t value3 = 0;  // dew point
  bool operator==(const LiveSample& o) const {
    return status1 == o.status1 && status2 == o.status2 && value1 == o.value1 && value2 == o.value2 &&
           value3 == o.value3;
  }
};

// Status bits the meter reports.
namespace status1 {
constexpr uint8_t kMaxMinMask = 0x03;
constexpr uint8_t kHold = 0x04;
constexpr uint8_t kFahrenheit = 0x08;
constexpr uint8_t kRecOn = 0x10;
constexpr uint8_t kDewMode = 0x20;
constexpr uint8_t kAutoOff = 0x40;
constexpr uint8_t kLowBattery = 0x80;
}  // namespace status1
namespace status2 {
constexpr uint8_t kRecFlashing = 0x01;
constexpr uint8_t kTemperatureNegative = 0x20;
constexpr uint8_t kDewPointNegative = 0x80;
}  // namespace status2

// A live sample from readings in the meter's units: values to tenths, the signs of temperature and
// dew point in status2 (whose other bits are taken from `status2Bits`).
LiveSample SampleOf(double rh, double temperature, double dewPoint, uint8_t status1 = 0x40,
                    uint8_t status2Bits = 0x00);

// Sum of the bytes, modulo 256.
uint8_t Checksum8(const uint8_t* data, size_t length);

// The live frame: 11 bytes with the checksum of bytes 1-8, or 10 bytes ending in 0x03 in place of
// the checksum when the protocol version is 100.
Bytes BuildLiveFrame(const LiveSample& sample, uint8_t protocolVersion);

// A value 0-99 as packed BCD, and back (nibbles above 9 are read as they stand).
uint8_t ToBcd(int value);
int FromBcd(uint8_t bcd);
// True when both nibbles are decimal digits.
bool IsBcd(uint8_t byte);

// The name of a command frame: the longest of the meter's commands whose letters open bytes 1-8
// ("K", "int", "wE", "erase"), so parameter bytes that happen to be letters (BCD 0x45 is 'E') do
// not change it; for anything else the letters up to the first byte that is not one, empty when
// byte 1 is not a letter.
std::string CommandName(const uint8_t* frame);

// Cuts command frames out of a byte stream: a frame is 0x02, eight bytes, 0x03. Bytes before a
// 0x02, and a 0x02 whose tenth byte is not 0x03, are dropped, as a receiver that resynchronises.
class CommandSplitter {
 public:
  // Appends received bytes and returns the complete frames found, in order.
  std::vector<std::array<uint8_t, kCommandFrameLength>> Feed(const uint8_t* data, size_t length);

 private:
  Bytes pending_;
};

// Renders bytes as upper-case hex pairs separated by blanks, for logs.
std::string HexString(const uint8_t* data, size_t length);
inline std::string HexString(const Bytes& b) { return HexString(b.data(), b.size()); }

}  // namespace kv527sim
