#pragma once
// What the link needs of the windows around it: the main window is the link's window, its
// receive binding and its timer; the live monitor is its live views. The link never sees a widget.
#include <QString>
#include <array>
#include <cstdint>

#include "DateTime.h"

// Binds the main window's receive handler to the main port's receive event, or unbinds it.
class ReceiveBinding {
 public:
  virtual ~ReceiveBinding() = default;
  virtual void AttachReceiveHandler() = 0;
  virtual void DetachReceiveHandler() = 0;
};

// The main window's side: status bar, Run/Pause controls, the port combo box, the splash, the
// mouse cursor and the binding of the receive handler to the port.
class LinkWindow : public ReceiveBinding {
 public:
  virtual ~LinkWindow() = default;

  // Status bar panel 0 (the port) or 1 (the link state).
  virtual void SetStatusText(int panel, const QString& text) = 0;
  // btnRun together with the menu item Run1.
  virtual void SetRunEnabled(bool enabled) = 0;
  // btnPause together with the menu item Stop1.
  virtual void SetPauseEnabled(bool enabled) = 0;

  // The port combo box: its entries, the selected one, and removing one for the rest of the run.
  // Selecting from the program must not run the box's user-change handler.
  virtual int PortCount() const = 0;
  virtual QString PortText(int index) const = 0;  // empty when out of range
  virtual QString CurrentPortText() const = 0;
  virtual int CurrentPortIndex() const = 0;
  virtual void SelectPort(int index) = 0;
  virtual void RemovePort(int index) = 0;

  // Closes the start-up splash if it still exists.
  virtual void CloseSplash() = 0;
  // The hourglass while the port search runs; false restores the default cursor.
  virtual void SetHourglassCursor(bool on) = 0;
};

// The watchdog's timer.
class LinkTimer {
 public:
  virtual ~LinkTimer() = default;
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual int TimerInterval() const = 0;
  virtual void SetTimerInterval(int ms) = 0;
};

// One channel of a real-time sample as the graph takes it.
struct RealTimeSample {
  float Value = 0;
  bool Overload = false;
  bool OutOfRange = false;
};

// The live windows: the panel (its model shows frames, its label tells of a lost link), the
// real-time graph and the real-time list. Each "Open" tells whether that window exists now.
class LiveViews {
 public:
  virtual ~LiveViews() = default;

  // Hands a live frame to the panel model; the area holds at least 11 bytes, the frame at its start.
  virtual void DisplayFrame(const std::array<uint8_t, 11>& frame) = 0;

  virtual bool PanelOpen() const = 0;
  // The panel window's "No Connection" label lblnolink; only called while the panel is open.
  virtual void SetNoLinkLabelVisible(bool visible) = 0;

  virtual bool RealTimeGraphOpen() const = 0;
  virtual void AddRealTimePoint(TDateTime time, const RealTimeSample& rh, const RealTimeSample& temperature,
                                const RealTimeSample& dewPoint) = 0;

  virtual bool RealTimeListOpen() const = 0;
  // The row's values are read from the live reading by the list itself.
  virtual void AddRealTimeListRow(TDateTime time) = 0;
};
