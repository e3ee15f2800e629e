#pragma once
// What the live panel, its keys, the real-time list and the Run/Pause commands need of the main
// window beyond what the link already asks of it (LinkWindow: the receive handler's binding and
// the Run/Pause controls; LinkTimer: the watchdog's timer). The main window implements it; the
// monitor library never sees the main window itself.
#include <QByteArray>
#include <QString>

class PanelHost {
 public:
  virtual ~PanelHost() = default;

  // The link's meter identification, given a reply; View > Control Panel re-runs it.
  virtual bool IdentifyMeter(const QByteArray& reply) = 0;

  // A message box with one of the program's fixed texts ("No Connection").
  virtual void ShowMessage(const QString& text) = 0;

  // The check of the menu item View > Control Panel (ControlPanel1).
  virtual void SetControlPanelChecked(bool checked) = 0;

  // The real-time graph window, called only while it is open: its Y axis takes the meter's new
  // unit letter (and the chart is redrawn), and Pause brings it back from minimised.
  virtual void RelabelRealTimeGraph(const QString& unit) = 0;
  virtual void RestoreRealTimeGraph() = 0;
};
