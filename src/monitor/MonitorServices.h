#pragma once
// Everything the live windows work with, handed over once by the main window: the shared records,
// the main port with what a key's take-over of it needs, the main window's Run/Pause controls and
// menu check, and the real-time graph's commands.
#include "LinkInterfaces.h"
#include "PanelHost.h"
#include "PortTakeOver.h"
#include "SharedRecords.h"

struct MonitorServices {
  TSharedRecords& Records;
  MainPort Link;
  LinkWindow& Window;
  PanelHost& Host;
  RealTimeGraphControl& Graph;
};
