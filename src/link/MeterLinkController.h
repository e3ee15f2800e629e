#pragma once
// The meter link's behaviour: the receive handler, identification, the port search, the port
// change and the watchdog tick, over the main port, the clock and the shared records. The main
// window binds its events to these handlers and is the link's window and timer; the live monitor
// is its live views.
//
// Every port operation may throw the port's error (EAbort once the main window's error handler
// answers caAbort). Handlers let it through to the caller's guard, except where an operation is
// documented to ignore errors; the busy flags, the timer and the receive binding are put back on
// the way out, so an aborted run never leaves a waiter waiting.
#include <QByteArray>
#include <array>
#include <cstdint>

#include "Clock.h"
#include "ComPort.h"
#include "LinkInterfaces.h"
#include "MeterFrames.h"
#include "PortTakeOver.h"
#include "SharedRecords.h"

class MeterLinkController {
 public:
  MeterLinkController(TComPort& port, Clock& clock, TSharedRecords& records, LinkWindow& window,
                      LinkTimer& timer, LiveViews& views);

  // The port's receive event: cuts, checks, acknowledges and shows live frames; re-establishes
  // the link itself when a frame comes while the link counts as down.
  void Comm2RxChar();
  // The port's error event: every error of the main port ends the operation under way silently.
  static void Comm2Error(TComPort& port, const EComError& e, TComAction& action);

  // Tries every listed port for the meter, else falls back to the stored port.
  void AutoSearchPort();
  // The user picked another port in the combo box.
  void ComboBoxDeviceNameChange();
  // The watchdog: link supervision, sampling into the real-time windows, interval adjustment.
  void ThTimer1Timer();

  // The link's part of the main window's first show: search, start the watchdog, start streaming.
  void ConnectAtStartUp();
  // The link's part of the close step: waits a while for a running watchdog tick, stops the
  // watchdog and closes the port (its error goes to the caller).
  void ReleasePortForClose();

  // The main port with what its take-overs work on.
  MainPort MainPortParts() const;

 private:
  void ReHandshake();
  // IdentifyMeter on this link's port, with the configured model.
  bool Identify(const QByteArray& reply);
  void WatchLiveLink(TDateTime t);
  void SeekMeter();
  void AdjustInterval(TDateTime t);
  void ShowRunControlsFromRunning();
  void SetNoLinkLabel(bool visible);
  void ClosePortQuietly();
  // Closes the port if needed and names the device of `portName`, ignoring errors.
  void MovePortTo(const QString& portName);

  TComPort& port_;
  Clock& clock_;
  TMeterLink& link_;
  TRealTimePlot& plot_;
  const TLiveReading& reading_;
  const TAppSettings& settings_;
  LinkWindow& window_;
  LinkTimer& timer_;
  LiveViews& views_;
};
