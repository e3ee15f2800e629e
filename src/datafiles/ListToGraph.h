#pragma once
// The toolbar's Output Data to Graph: the active list window, when it came from a text file, made
// into a new graph window with one point per row, spaced evenly between the list's first and last
// time.
#include "Clock.h"
#include "SharedRecords.h"

class GraphHost;
class QMdiArea;
class QWidget;
class TfrmGraph;

class ListToGraph {
 public:
  // `owner` owns the progress window (the main window); graph windows open in `mdiArea`.
  ListToGraph(TSharedRecords& records, Clock& clock, QMdiArea& mdiArea, GraphHost& graphHost, QWidget* owner);

  // The new graph window, or null when the active window is no list from a file, or when the
  // graph window was closed before the conversion ended.
  TfrmGraph* btnToGraphClick();

 private:
  TSharedRecords& records_;
  Clock& clock_;
  QMdiArea& mdiArea_;
  GraphHost& graphHost_;
  QWidget* owner_;
};
