/*
 * Turns each meter frame into the shared live reading and a TPanelView holding only what changed
 * on the panel. DisplayFrame compares bytes 0 to 9 with LiveReading.PrevFrame and runs only the
 * decoders whose bytes differ, in a fixed order, then keeps the frame as the previous one. Show
 * writes each indicator both into the view and into shown_, which flashTimerTimer reads to toggle
 * the blinking ones. SwitchUnit changes MainUnit and relabels the real-time graph through
 * RealTimeGraphControl.
 */
#include "PanelModel.h"

#include <QString>
#include <cmath>

#include "PanelHost.h"

using PanelArt::Indicator;

// Leading zeros become blank: raw 45 gives {sign, blank, blank, 4, 5} and raw 345 gives {sign,
// blank, 3, 4, 5}. The tens digit is never blanked, so raw 5 shows as "05".
MainDigitIndexes MainDisplayDigits(uint16_t raw, const TLiveChannel& reading) {
  if (reading.OutOfRange) return {kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank};
  if (reading.Overload) return {kLcdBlank, kLcdMinus, kLcdMinus, kLcdMinus, kLcdMinus};
  int d2 = (raw % 10000) / 1000;
  int d3 = (raw % 1000) / 100;
  const int d4 = (raw % 100) / 10;
  const int d5 = raw % 10;
  if (raw / 10000 == 0 && d2 == 0) {
    d2 = kLcdBlank;
    if (d3 == 0) d3 = kLcdBlank;
  }
  return {reading.Value < 0 ? kLcdMinus : kLcdBlank, d2, d3, d4, d5};
}

SubDigitIndexes SubDisplayDigits(uint16_t raw, const TLiveChannel& reading) {
  if (reading.OutOfRange) return {kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank};
  if (reading.Overload) return {kLcdMinus, kLcdMinus, kLcdMinus, kLcdMinus};
  // Readings drawn here stay below 10000 tenths; the modulo only keeps a picture index in range.
  int d1 = (raw / 1000) % 10;
  int d2 = (raw % 1000) / 100;
  const int d3 = (raw % 100) / 10;
  const int d4 = raw % 10;
  // Raw 57 gives {blank, blank, 5, 7}. A negative value puts the minus sign in the first place
  // instead.
  if (d1 == 0) {
    d1 = kLcdBlank;
    if (d2 == 0) d2 = kLcdBlank;
  }
  return {reading.Value < 0 ? kLcdMinus : d1, d2, d3, d4};
}

char MaxMinKeyLetter(double pressTimeOfDay, double releaseTimeOfDay) {
  // Whole milliseconds, so a press of exactly two seconds is not lost to rounding of the day fraction.
  const long long heldMs = std::llround((releaseTimeOfDay - pressTimeOfDay) * 86400000.0);
  // Exactly 2000 ms is still the short press 'M'. 2001 ms is 'N'.
  return heldMs > 2000 ? 'N' : 'M';
}

PanelModel::PanelModel(TSharedRecords& records, RealTimeGraphControl& graph)
    : records_(records), graph_(graph) {}

bool PanelModel::PanelOpen() const { return records_.OpenWindows.Panel != nullptr; }

// Each byte then counts as changed unless the frame's own byte is 0xFF, so the next frame runs its
// decoders. Clearing shown_ makes blinking start from off.
void PanelModel::ForgetPreviousFrame() {
  records_.LiveReading.PrevFrame.fill(0xFF);
  shown_.fill(false);
}

void PanelModel::Show(TPanelView& view, Indicator which, bool shown) {
  view.Indicators[static_cast<size_t>(which)] = shown;
  shown_[static_cast<size_t>(which)] = shown;
}

bool PanelModel::Shown(Indicator which) const { return shown_[static_cast<size_t>(which)]; }

TPanelView PanelModel::DisplayFrame(const uint8_t* frame, size_t length) {
  TPanelView view;
  // Null or short input leaves PrevFrame untouched and changes nothing on the panel.
  if (frame == nullptr || length < 10) return view;
  auto& prev = records_.LiveReading.PrevFrame;
  auto differs = [&](int i) { return frame[i] != prev[i]; };
  bool any = false;
  for (int i = 0; i < 10; ++i) any = any || differs(i);
  // A repeated frame returns an empty view, so the panel keeps what it shows.
  if (!any) return view;
  const TMeterFrame fields = TMeterFrame::FromBytes(frame);
  // A change in byte 0 or 9 alone passes the check above but runs no decoder.
  if (differs(1) || differs(2)) {
    DecodeStatus1(fields, view);
    DecodeStatus2(fields, view);
  }
  if (differs(3) || differs(4)) DecodeHumidity(fields, view);
  if (differs(5) || differs(6)) DecodeTemperature(fields, view);
  if (differs(7) || differs(8)) DecodeDewPoint(fields, view);
  // This is stored only after decoding, because the differs() checks above compare against the old
  // bytes.
  for (int i = 0; i < 10; ++i) prev[i] = frame[i];
  return view;
}

void PanelModel::SwitchUnit(const QString& from, const QString& to) {
  QString& unit = records_.AppSettings.MainUnit;
  // A frame that repeats the current unit neither relabels nor redraws the graph.
  if (unit != from) return;
  unit = to;
  graph_.RelabelRealTimeGraph(to);
}

void PanelModel::DecodeStatus1(const TMeterFrame& frame, TPanelView& view) {
  TMeterStatus& status = records_.LiveReading.Status;
  DecodeStatus1Bits(frame.Status1, status);
  if (!PanelOpen()) return;

  // Mode 3 leaves MAX and MIN as they are here, and the flash timer toggles them from their last
  // shown state.
  status.MaxMinBlink = status.MaxMinMode == 3;
  if (!status.MaxMinBlink) {
    Show(view, Indicator::MAX, status.MaxMinMode == 1);
    Show(view, Indicator::MIN, status.MaxMinMode == 2);
  }
  Show(view, Indicator::HOLD, status.Hold);

  if (status.Celsius) {
    SwitchUnit(QStringLiteral("F"), QStringLiteral("C"));
  } else {
    SwitchUnit(QStringLiteral("C"), QStringLiteral("F"));
  }
  Show(view, Indicator::C2, status.Celsius);
  Show(view, Indicator::F2, !status.Celsius);

  Show(view, Indicator::RH, !status.DewMode);
  Show(view, Indicator::tD, status.DewMode);
  Show(view, Indicator::C, status.DewMode && status.Celsius);
  Show(view, Indicator::F, status.DewMode && !status.Celsius);

  Show(view, Indicator::AutoOff, status.AutoOff);
  Show(view, Indicator::lbt, status.LowBattery);
}

void PanelModel::DecodeStatus2(const TMeterFrame& frame, TPanelView& view) {
  TLiveReading& reading = records_.LiveReading;
  DecodeStatus2Bits(frame.Status2, reading);
  if (!PanelOpen()) return;
  // A blinking REC is left to the flash timer, in the same way as MAX and MIN.
  reading.Status.RecBlink = reading.Status.RecFlashing;
  if (!reading.Status.RecBlink) Show(view, Indicator::REC, reading.Status.RecOn);
}

void PanelModel::DecodeHumidity(const TMeterFrame& frame, TPanelView& view) {
  TLiveReading& reading = records_.LiveReading;
  reading.RH = HumidityReading(frame.Value1);
  // Hold freezes the main display. In dew mode the main display shows the dew point instead.
  if (PanelOpen() && !reading.Status.Hold && !reading.Status.DewMode)
    view.Main = MainDisplayDigits(frame.Value1, reading.RH);
}

void PanelModel::DecodeTemperature(const TMeterFrame& frame, TPanelView& view) {
  TLiveReading& reading = records_.LiveReading;
  if (PanelOpen()) Show(view, Indicator::SubPoint, true);
  reading.Temperature = TemperatureReading(frame.Value2, reading.Temperature.Negative);
  if (PanelOpen() && !reading.Status.Hold) view.Sub = SubDisplayDigits(frame.Value2, reading.Temperature);
}

void PanelModel::DecodeDewPoint(const TMeterFrame& frame, TPanelView& view) {
  TLiveReading& reading = records_.LiveReading;
  // This uses this frame's RH and temperature overloads, because DecodeHumidity and
  // DecodeTemperature run first when their bytes changed.
  reading.DewPoint = DewPointReading(frame.Value3, reading.DewPoint.Negative, reading.RH.Overload,
                                     reading.Temperature.Overload);
  if (PanelOpen() && reading.Status.DewMode) view.Main = MainDisplayDigits(frame.Value3, reading.DewPoint);
}

TPanelView PanelModel::flashTimerTimer() {
  TPanelView view;
  if (!PanelOpen()) return view;
  const TMeterStatus& status = records_.LiveReading.Status;
  // MAX and MIN blink together, and REC blinking beside them keeps in step with them.
  if (status.MaxMinBlink) {
    // If MAX was last shown off, both MAX and MIN turn on.
    const bool on = !Shown(Indicator::MAX);
    Show(view, Indicator::MAX, on);
    Show(view, Indicator::MIN, on);
  }
  if (status.RecBlink)
    Show(view, Indicator::REC, status.MaxMinBlink ? Shown(Indicator::MAX) : !Shown(Indicator::REC));
  return view;
}
