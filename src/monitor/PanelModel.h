#pragma once
// The live panel model: every accepted meter frame becomes the live reading and what the panel's
// displays and indicators show. The frame's fields are decoded by the link's pure functions; the
// digits of the displays are plain functions here, so each rule can be checked on its own.
// PanelModel applies them to the shared records and returns what the panel window is to show,
// which the window applies to its pictures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "MeterFrames.h"
#include "PanelArt.h"
#include "SharedRecords.h"

class QString;
class RealTimeGraphControl;

// Picture indexes of LcdImages beyond the digits 0 to 9.
constexpr int kLcdMinus = 10;  // also the overload dash
constexpr int kLcdBlank = 11;

// Picture indexes for the main display (sign position, then four digits) and the sub display.
using MainDigitIndexes = std::array<int, 5>;
using SubDigitIndexes = std::array<int, 4>;

// What the displays show for a reading decoded from `raw`.
MainDigitIndexes MainDisplayDigits(uint16_t raw, const TLiveChannel& reading);
SubDigitIndexes SubDisplayDigits(uint16_t raw, const TLiveChannel& reading);

// The MAX/MIN key: held longer than 2 seconds means the long press. Both times are times of day,
// so a press across midnight comes out negative and counts as short.
char MaxMinKeyLetter(double pressTimeOfDay, double releaseTimeOfDay);

// What the panel window is to show after a frame or a blink: only what changes. A display or an
// indicator left empty stays as the panel shows it.
struct TPanelView {
  std::optional<MainDigitIndexes> Main;
  std::optional<SubDigitIndexes> Sub;
  std::array<std::optional<bool>, PanelArt::kIndicatorCount> Indicators{};

  std::optional<bool> Indicator(PanelArt::Indicator which) const {
    return Indicators[static_cast<size_t>(which)];
  }
};

class PanelModel {
 public:
  PanelModel(TSharedRecords& records, RealTimeGraphControl& graph);

  // One frame from the receive handler; bytes 0 to 9 are read, shorter input is ignored. The live
  // reading is updated whether a panel is open or not; what the panel shows only while it is.
  TPanelView DisplayFrame(const uint8_t* frame, size_t length);
  // The 500 ms blink of MAX/MIN and REC.
  TPanelView flashTimerTimer();

  // A new panel window shows its design pictures (indicators off): the next frame is drawn in
  // full, and blinking starts from indicators off.
  void ForgetPreviousFrame();

 private:
  bool PanelOpen() const;
  void SwitchUnit(const QString& from, const QString& to);
  void Show(TPanelView& view, PanelArt::Indicator which, bool shown);
  bool Shown(PanelArt::Indicator which) const;

  // Run by DisplayFrame, in this order, for the fields that changed.
  void DecodeStatus1(const TMeterFrame& frame, TPanelView& view);
  void DecodeStatus2(const TMeterFrame& frame, TPanelView& view);
  void DecodeHumidity(const TMeterFrame& frame, TPanelView& view);
  void DecodeTemperature(const TMeterFrame& frame, TPanelView& view);
  void DecodeDewPoint(const TMeterFrame& frame, TPanelView& view);

  TSharedRecords& records_;
  RealTimeGraphControl& graph_;
  // The indicators as this model has shown them on the panel.
  std::array<bool, PanelArt::kIndicatorCount> shown_{};
};
