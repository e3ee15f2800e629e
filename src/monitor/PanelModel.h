#pragma once
// The live panel model: every accepted meter frame becomes the live reading and the pictures of
// the panel's displays and indicators. The decoding itself is plain functions over the frame's
// bytes, so each rule can be checked on its own; PanelModel applies them to the shared records and
// draws on the panel window while one is open.
#include <array>
#include <cstddef>
#include <cstdint>

#include "SharedRecords.h"

class RealTimeGraphControl;
class TfrmPanel;

// Picture indexes of LcdImages beyond the digits 0 to 9.
constexpr int kLcdMinus = 10;  // also the overload dash
constexpr int kLcdBlank = 11;

// Picture indexes for the main display (sign position, then four digits) and the sub display.
using MainDigitIndexes = std::array<int, 5>;
using SubDigitIndexes = std::array<int, 4>;

// A value field of the frame: unsigned 16-bit, high byte first, in tenths.
uint16_t FrameValue(const uint8_t* frame, int highByte);

// Status byte 1 into the status fields (MaxMinMode to LowBattery).
void DecodeStatus1Bits(uint8_t status1, TMeterStatus& status);
// Status byte 2: RecFlashing and the sign flags of temperature and dew point.
void DecodeStatus2Bits(uint8_t status2, TLiveReading& reading);

// The three readings from their raw tenths. `Negative` is carried over from the channel given.
TLiveChannel HumidityReading(uint16_t raw);
TLiveChannel TemperatureReading(uint16_t raw, bool negative);
TLiveChannel DewPointReading(uint16_t raw, bool negative, bool rhOverload, bool temperatureOverload);

// What the displays show for a reading decoded from `raw`.
MainDigitIndexes MainDisplayDigits(uint16_t raw, const TLiveChannel& reading);
SubDigitIndexes SubDisplayDigits(uint16_t raw, const TLiveChannel& reading);

// The MAX/MIN key: held longer than 2 seconds means the long press. Both times are times of day,
// so a press across midnight comes out negative and counts as short.
char MaxMinKeyLetter(double pressTimeOfDay, double releaseTimeOfDay);

class PanelModel {
 public:
  PanelModel(TSharedRecords& records, RealTimeGraphControl& graph);

  // One frame from the receive handler; bytes 0 to 9 are read, shorter input is ignored.
  void DisplayFrame(const uint8_t* frame, size_t length);
  // The 500 ms blink of MAX/MIN and REC.
  void flashTimerTimer();

  // Forget the previous frame, so the next one is drawn in full (a panel window that was just
  // created shows its design pictures until then).
  void ForgetPreviousFrame();

  // Run only by DisplayFrame, in this order; public so each step can be followed on its own.
  void DecodeStatus1(const uint8_t* frame);
  void DecodeStatus2(const uint8_t* frame);
  void DecodeHumidity(const uint8_t* frame);
  void DecodeTemperature(const uint8_t* frame);
  void DecodeDewPoint(const uint8_t* frame);

 private:
  TfrmPanel* Panel() const;
  void SwitchUnit(const QString& from, const QString& to);

  TSharedRecords& records_;
  RealTimeGraphControl& graph_;
};
