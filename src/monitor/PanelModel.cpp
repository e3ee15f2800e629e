#include "PanelModel.h"

#include <QLabel>
#include <cmath>

#include "PanelHost.h"
#include "UPanel.h"

namespace {
// Limits in tenths of the display unit.
constexpr uint16_t kOverloadAbove = 50000;
constexpr uint16_t kHumidityAbove = 999;
constexpr uint16_t kTemperatureAbove = 2200;
constexpr uint16_t kTemperatureBelow = 250;  // magnitude of the lowest negative reading
constexpr uint16_t kDewPointAbove = 2200;
constexpr double kOverloadValue = 999.9;

TLiveChannel Overloaded(bool negative) {
  TLiveChannel c;
  c.Value = kOverloadValue;
  c.Overload = true;
  c.Negative = negative;
  return c;
}

bool Shown(const QWidget* w) { return !w->isHidden(); }
}  // namespace

uint16_t FrameValue(const uint8_t* frame, int highByte) {
  return static_cast<uint16_t>(frame[highByte] * 256 + frame[highByte + 1]);
}

void DecodeStatus1Bits(uint8_t s, TMeterStatus& status) {
  status.MaxMinMode = s & 0x03;
  status.Hold = (s & 0x04) != 0;
  status.Celsius = (s & 0x08) == 0;
  status.RecOn = (s & 0x10) != 0;
  status.DewMode = (s & 0x20) != 0;
  status.AutoOff = (s & 0x40) != 0;
  status.LowBattery = (s & 0x80) != 0;
}

void DecodeStatus2Bits(uint8_t s, TLiveReading& reading) {
  reading.Status.RecFlashing = (s & 0x01) != 0;
  reading.Temperature.Negative = (s & 0x20) != 0;
  reading.DewPoint.Negative = (s & 0x80) != 0;
}

// Values are r / 10 rather than r × 0.1: the same reading, without the 0.30000000000000004 kind.
TLiveChannel HumidityReading(uint16_t raw) {
  if (raw > kOverloadAbove) return Overloaded(false);
  TLiveChannel c;
  c.Value = raw / 10.0;
  c.OutOfRange = raw > kHumidityAbove;
  return c;
}

TLiveChannel TemperatureReading(uint16_t raw, bool negative) {
  if (raw > kOverloadAbove) return Overloaded(negative);
  TLiveChannel c;
  c.Negative = negative;
  c.Value = negative ? -(raw / 10.0) : raw / 10.0;
  c.OutOfRange = negative ? raw > kTemperatureBelow : raw > kTemperatureAbove;
  return c;
}

TLiveChannel DewPointReading(uint16_t raw, bool negative, bool rhOverload, bool temperatureOverload) {
  if (raw > kOverloadAbove || rhOverload || temperatureOverload) return Overloaded(negative);
  TLiveChannel c;
  c.Negative = negative;
  c.OutOfRange = raw > kDewPointAbove;
  c.Value = negative ? -(raw / 10.0) : raw / 10.0;
  return c;
}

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
  if (d1 == 0) {
    d1 = kLcdBlank;
    if (d2 == 0) d2 = kLcdBlank;
  }
  return {reading.Value < 0 ? kLcdMinus : d1, d2, d3, d4};
}

char MaxMinKeyLetter(double pressTimeOfDay, double releaseTimeOfDay) {
  // Whole milliseconds, so a press of exactly two seconds is not lost to rounding of the day fraction.
  const long long heldMs = std::llround((releaseTimeOfDay - pressTimeOfDay) * 86400000.0);
  return heldMs > 2000 ? 'N' : 'M';
}

PanelModel::PanelModel(TSharedRecords& records, RealTimeGraphControl& graph)
    : records_(records), graph_(graph) {}

TfrmPanel* PanelModel::Panel() const { return records_.OpenWindows.Panel; }

void PanelModel::ForgetPreviousFrame() { records_.LiveReading.PrevFrame.fill(0xFF); }

void PanelModel::DisplayFrame(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < 10) return;
  auto& prev = records_.LiveReading.PrevFrame;
  auto differs = [&](int i) { return frame[i] != prev[i]; };
  bool any = false;
  for (int i = 0; i < 10; ++i) any = any || differs(i);
  if (!any) return;
  if (differs(1) || differs(2)) {
    DecodeStatus1(frame);
    DecodeStatus2(frame);
  }
  if (differs(3) || differs(4)) DecodeHumidity(frame);
  if (differs(5) || differs(6)) DecodeTemperature(frame);
  if (differs(7) || differs(8)) DecodeDewPoint(frame);
  for (int i = 0; i < 10; ++i) prev[i] = frame[i];
}

void PanelModel::SwitchUnit(const QString& from, const QString& to) {
  QString& unit = records_.AppSettings.MainUnit;
  if (unit != from) return;
  unit = to;
  graph_.RelabelRealTimeGraph(to);
}

void PanelModel::DecodeStatus1(const uint8_t* frame) {
  TMeterStatus& status = records_.LiveReading.Status;
  DecodeStatus1Bits(frame[1], status);
  TfrmPanel* panel = Panel();
  if (!panel) return;

  status.MaxMinBlink = status.MaxMinMode == 3;
  if (!status.MaxMinBlink) {
    panel->imgMAX->setVisible(status.MaxMinMode == 1);
    panel->imgMIN->setVisible(status.MaxMinMode == 2);
  }
  panel->imgHOLD->setVisible(status.Hold);

  if (status.Celsius) {
    SwitchUnit(QStringLiteral("F"), QStringLiteral("C"));
  } else {
    SwitchUnit(QStringLiteral("C"), QStringLiteral("F"));
  }
  panel->imgC2->setVisible(status.Celsius);
  panel->imgF2->setVisible(!status.Celsius);

  panel->imgRH->setVisible(!status.DewMode);
  panel->imgtD->setVisible(status.DewMode);
  panel->imgC->setVisible(status.DewMode && status.Celsius);
  panel->imgF->setVisible(status.DewMode && !status.Celsius);

  panel->imgAutoOff->setVisible(status.AutoOff);
  panel->imglbt->setVisible(status.LowBattery);
}

void PanelModel::DecodeStatus2(const uint8_t* frame) {
  TLiveReading& reading = records_.LiveReading;
  DecodeStatus2Bits(frame[2], reading);
  TfrmPanel* panel = Panel();
  if (!panel) return;
  reading.Status.RecBlink = reading.Status.RecFlashing;
  if (!reading.Status.RecBlink) panel->imgREC->setVisible(reading.Status.RecOn);
}

void PanelModel::DecodeHumidity(const uint8_t* frame) {
  TLiveReading& reading = records_.LiveReading;
  const uint16_t raw = FrameValue(frame, 3);
  reading.RH = HumidityReading(raw);
  TfrmPanel* panel = Panel();
  if (panel && !reading.Status.Hold && !reading.Status.DewMode) {
    panel->DrawMain(MainDisplayDigits(raw, reading.RH));
  }
}

void PanelModel::DecodeTemperature(const uint8_t* frame) {
  TLiveReading& reading = records_.LiveReading;
  TfrmPanel* panel = Panel();
  if (panel) panel->imgSubPoint->setVisible(true);
  const uint16_t raw = FrameValue(frame, 5);
  reading.Temperature = TemperatureReading(raw, reading.Temperature.Negative);
  if (panel && !reading.Status.Hold) panel->DrawSub(SubDisplayDigits(raw, reading.Temperature));
}

void PanelModel::DecodeDewPoint(const uint8_t* frame) {
  TLiveReading& reading = records_.LiveReading;
  const uint16_t raw = FrameValue(frame, 7);
  reading.DewPoint =
      DewPointReading(raw, reading.DewPoint.Negative, reading.RH.Overload, reading.Temperature.Overload);
  TfrmPanel* panel = Panel();
  if (panel && reading.Status.DewMode) panel->DrawMain(MainDisplayDigits(raw, reading.DewPoint));
}

void PanelModel::flashTimerTimer() {
  TfrmPanel* panel = Panel();
  if (!panel) return;
  const TMeterStatus& status = records_.LiveReading.Status;
  // MAX and MIN blink together, and REC blinking beside them keeps in step with them.
  if (status.MaxMinBlink) {
    const bool on = !Shown(panel->imgMAX);
    panel->imgMAX->setVisible(on);
    panel->imgMIN->setVisible(on);
  }
  if (status.RecBlink)
    panel->imgREC->setVisible(status.MaxMinBlink ? Shown(panel->imgMAX) : !Shown(panel->imgREC));
}
