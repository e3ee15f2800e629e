// Feeds arbitrary bytes through the frame cutting in receive-sized chunks and checks what must
// hold whatever arrives: every frame taken is well-formed, its checksum result is right, the
// buffer stays shorter than a frame, and no byte is invented.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MeterFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t length = LiveFrameLength((data[0] & 1) ? 100 : 200);
  size_t pos = 1;
  std::vector<uint8_t> buffer;
  size_t fed = 0;
  size_t taken = 0;
  while (pos < size) {
    // Each chunk is preceded by its length less one: 1 to 256 bytes, as one receive event takes.
    const size_t want = static_cast<size_t>(data[pos++]) + 1;
    const size_t n = want < size - pos ? want : size - pos;
    buffer.insert(buffer.end(), data + pos, data + pos + n);
    pos += n;
    fed += n;
    CutFrames(buffer, length, [&](const TCutFrame& f) {
      if (f.Bytes[0] != kFrameStart || f.Bytes[length - 1] != kFrameEnd) std::abort();
      if (f.ChecksumOk != (length == 10 || MeterFrameChecksum(f.Bytes.data()) == f.Bytes[9])) std::abort();
      taken += length;
      return FrameUse::Taken;
    });
    if (buffer.size() >= length) std::abort();
    if (buffer.size() + taken > fed) std::abort();
  }
  return 0;
}
