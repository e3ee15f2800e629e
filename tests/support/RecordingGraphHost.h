#pragma once
// The main window's side of graph windows, as a stand-in that records what it was last set to.
// Needs the monitor library (the interface).
#include "UGraph.h"

struct RecordingGraphHost : GraphHost {
  bool UndoZoomEnabled = false;
  bool RealTimeGraphChecked = false;
  void SetUndoZoomEnabled(bool enabled) override { UndoZoomEnabled = enabled; }
  void SetRealTimeGraphChecked(bool checked) override { RealTimeGraphChecked = checked; }
};
