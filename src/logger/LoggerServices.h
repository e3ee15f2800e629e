#pragma once
// Everything the data logger works with, handed over once by the main window: the shared records,
// the main port with what a take-over of it works on, the main window's sides for graph windows
// and file dialogs, the one-exchange lock, and the main window itself with its MDI area (the
// owner of the logger's windows).
#include "ExclusiveExchange.h"
#include "FileDialogs.h"
#include "PortTakeOver.h"
#include "SharedRecords.h"
#include "UGraph.h"

class QMdiArea;
class QWidget;

struct LoggerServices {
  TSharedRecords& Records;
  MainPort Main;
  GraphHost& Graphs;
  FileDialogs& Dialogs;
  ExclusiveExchange& Exchange;
  QWidget& Owner;
  QMdiArea& MdiArea;
};
