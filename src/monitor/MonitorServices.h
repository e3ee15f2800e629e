#pragma once
// Everything the live windows work with, handed over once by the main window: the shared records,
// the main port and the clock, and the main window's sides for the link and for the monitor.
#include "Clock.h"
#include "ComPort.h"
#include "LinkInterfaces.h"
#include "PanelHost.h"
#include "SharedRecords.h"

struct MonitorServices {
  TSharedRecords& Records;
  TComPort& Port;
  Clock& Time;
  LinkWindow& Window;
  LinkTimer& Timer;
  PanelHost& Host;
};
