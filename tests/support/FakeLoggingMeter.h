#pragma once
// The meter's side of a memory download on a fake device, for tests of the download on virtual
// time.
#include <map>

#include "FakeComPort.h"

// The meter's side of a download: 'P' brings a short reply and block 0, 'y' the next block (none
// after the last), 'n' the same block again, each block 100 ms after the command, about as long
// as the line needs. Blocks listed in BadOnce go out with a wrong checksum byte as often as said.
class FakeLoggingMeter {
 public:
  FakeLoggingMeter(FakeDevice& device, Bytes memory) : memory_(std::move(memory)) {
    device.OnCommand('P').Reply(5, Hex("4C 4F 47 20 44 55 4D 50 0D 0A")).Reply(20, [this](const Bytes&) {
      block_ = 0;
      return Block();
    });
    device.OnCommand('y').Reply(kBlockDelay, [this](const Bytes&) {
      ++block_;
      return block_ * 64 < Size() ? Block() : Bytes{};
    });
    device.OnCommand('n').Reply(kBlockDelay, [this](const Bytes&) { return Block(); });
  }
  static constexpr VirtualClock::Ms kBlockDelay = 100;
  std::map<int, int> BadOnce;  // block → sends still to go wrong

  // The bytes a download brings: the last used address (header bytes 11-13) plus one, in whole
  // blocks.
  int Size() const {
    const int last = (Byte(11) << 16) | (Byte(12) << 8) | Byte(13);
    return (last + 1 + 63) / 64 * 64;
  }
  uint8_t Byte(int offset) const {
    return offset < static_cast<int>(memory_.size()) ? memory_[offset] : 0xFF;
  }

 private:
  Bytes Block() {
    Bytes block;
    uint8_t sum = 0;
    for (int i = 0; i < 64; ++i) {
      block.push_back(Byte(block_ * 64 + i));
      sum = static_cast<uint8_t>(sum + block.back());
    }
    auto bad = BadOnce.find(block_);
    if (bad != BadOnce.end() && bad->second > 0) {
      --bad->second;
      ++sum;
    }
    block.push_back(sum);
    return block;
  }

  Bytes memory_;
  int block_ = 0;
};
