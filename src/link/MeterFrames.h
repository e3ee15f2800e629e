#pragma once
// The two frames of the meter's protocol: the 10-byte command frame the program sends, and the
// live frame the meter streams (11 bytes with a checksum, 10 bytes without one for protocol 100),
// with the decoding of the live frame's fields.
// Cutting live frames out of received bytes is kept free of any port: the receive handler, its
// benchmark and the fuzz targets run the same cutting.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "SharedRecords.h"

class TComPort;

constexpr uint8_t kFrameStart = 0x02;
constexpr uint8_t kFrameEnd = 0x03;

// Program to meter: 0x02, the command letter, seven parameter bytes (0x00 when unused), 0x03.
struct TCommandFrame {
  static constexpr size_t Size = 10;
  std::array<uint8_t, Size> Bytes{kFrameStart, 0, 0, 0, 0, 0, 0, 0, 0, kFrameEnd};

  // A frame for a command that takes no parameters.
  static TCommandFrame Command(char letter);
};

// Queues `frame` on `port` without waiting for it to go out.
void WriteCommandFrame(TComPort& port, const TCommandFrame& frame);
void WriteCommand(TComPort& port, char letter);

// Meter to program, the fields of a live frame; the values are in tenths, high byte first on the wire.
struct TMeterFrame {
  static constexpr size_t MaxSize = 11;
  uint8_t Status1 = 0;
  uint8_t Status2 = 0;
  uint16_t Value1 = 0;   // %RH
  uint16_t Value2 = 0;   // temperature, sign in Status2
  uint16_t Value3 = 0;   // dew point, sign in Status2
  uint8_t Checksum = 0;  // byte 9: the end byte itself in the 10-byte form

  // Reads the fields from a frame area of at least 10 bytes.
  static TMeterFrame FromBytes(const uint8_t* frame);
};

// ---- Decoding the live frame's fields: pure functions, for the panel and the real-time windows.

// Status byte 1 into the status fields (MaxMinMode to LowBattery); the others keep their values.
void DecodeStatus1Bits(uint8_t status1, TMeterStatus& status);
// Status byte 2: RecFlashing and the sign flags of temperature and dew point.
void DecodeStatus2Bits(uint8_t status2, TLiveReading& reading);

// The three readings from their raw tenths. An overload reads 999.9; a reading beyond the meter's
// range is marked out of range. The dew point is overloaded also when %RH or the temperature is.
TLiveChannel HumidityReading(uint16_t raw);
TLiveChannel TemperatureReading(uint16_t raw, bool negative);
TLiveChannel DewPointReading(uint16_t raw, bool negative, bool rhOverload, bool temperatureOverload);

// The live frame's length in force: protocol 100 sends the 10-byte form.
size_t LiveFrameLength(uint8_t protocolVersion);

// Bytes 1 to 8 added modulo 256.
uint8_t MeterFrameChecksum(const uint8_t* frame);
// Whether byte 9 carries the checksum of bytes 1 to 8; always true for the 10-byte form.
bool MeterFrameChecksumOk(const uint8_t* frame, size_t length);

// Drops from the front of `buffer` whatever cannot begin a frame of `length` bytes (everything
// before the first 0x02; a 0x02 whose byte length-1 is not 0x03, only that one byte) until a
// frame stands at the start (true; the frame is left in the buffer) or fewer than `length` bytes
// remain (false).
bool SeekFrame(std::vector<uint8_t>& buffer, size_t length);

struct TCutFrame {
  std::array<uint8_t, TMeterFrame::MaxSize> Bytes{};  // the first `length` bytes are the frame
  bool ChecksumOk = false;
};

// What the caller of CutFrames does with a frame it is shown.
enum class FrameUse {
  Taken,  // the frame leaves the buffer
  Kept,   // the frame stays at the front and is shown again on the next pass
};

// Shows every complete frame at the front of `buffer` to `use`, in order, dropping whatever
// cannot begin one (SeekFrame); the buffer keeps fewer than `length` bytes, the start of a frame
// still to come. The receive handler cuts its frames with this; it keeps a frame only while it
// brings the link back up, so the frame is taken on the next pass. A `use` that kept a frame for
// ever would never let the cutting end.
void CutFrames(std::vector<uint8_t>& buffer, size_t length,
               const std::function<FrameUse(const TCutFrame&)>& use);
