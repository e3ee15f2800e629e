#pragma once
// What the live side needs of the main window beyond what the link already asks of it (LinkWindow:
// the receive handler's binding and the Run/Pause controls; LinkTimer: the watchdog's timer): the
// check of its menu item. The main window implements it; the monitor library never sees the main
// window itself.
#include <QString>

class PanelHost {
 public:
  virtual ~PanelHost() = default;

  // The check of the menu item View > Control Panel (ControlPanel1).
  virtual void SetControlPanelChecked(bool checked) = 0;
};

// What the live side asks of the real-time graph window beyond its samples. GraphCommands
// implements it; each does nothing while the graph is closed.
class RealTimeGraphControl {
 public:
  virtual ~RealTimeGraphControl() = default;

  // The graph's Y axis takes the meter's new unit letter, and the chart is redrawn.
  virtual void RelabelRealTimeGraph(const QString& unit) = 0;
  // Pause brings the graph back from minimised.
  virtual void RestoreRealTimeGraph() = 0;
};
