#pragma once
// The main window's chart commands: the real-time graph window (create, View > Real Time Graph,
// Clear's part for the graph, the unit label, Pause's restore) and the commands that act on the
// chart of the active child window (Option > Range, Option > Graph Customization, Undo Zoom). The
// main window owns one of these and forwards each handler of that name here in one line; the live
// side reaches the real-time graph's label and restore through it directly.
#include <QString>

#include "Clock.h"
#include "PanelHost.h"
#include "SharedRecords.h"
#include "UGraph.h"

class PESGraph;
class QMdiArea;
class QWidget;

class GraphCommands final : public RealTimeGraphControl {
 public:
  // `owner` owns the dialogs the commands open (the main window).
  GraphCommands(TSharedRecords& records, Clock& clock, QMdiArea& mdiArea, GraphHost& host, QWidget* owner);

  // ---- Real-time graph --------------------------------------------------------------------------------
  // A new real-time graph window with a fresh chart: the time window starts now and is 100 sampling
  // periods wide. PointCount keeps its value.
  TfrmGraph* CreateRealTimeGraph();
  // The first show of the main window: the real-time graph right of the panel, 700 × 400. An error
  // of its set-up is shown and the start-up goes on.
  void CreateRealTimeGraphAtStartUp(int left);
  void RealTimeGraph1Click();
  // Clear's part for the graph: the index back to 0 and, when the graph is open, its Y data emptied
  // and its time window starting now.
  void ClearRealTimeGraph();
  // The meter's unit letter changed: the open real-time graph's Y axis shows it.
  void RelabelRealTimeGraph(const QString& unit) override;
  void RestoreRealTimeGraph() override;
  // The first show's last step: the real-time graph becomes the active child.
  void FocusRealTimeGraph();
  // The real-time graph window's outer size (700 × 400 while it is closed): the list goes below it.
  QSize RealTimeGraphSize() const;

  // ---- Commands on the active chart ---------------------------------------------------------------------
  // The chart of the active MDI child: a data-logger window's or a graph window's, else none.
  PESGraph* ActiveChart() const;
  void Range1Click();
  void GraphCustomization1Click();
  void UndoZoomClick();

 private:
  TSharedRecords& records_;
  Clock& clock_;
  QMdiArea& mdiArea_;
  GraphHost& host_;
  QWidget* owner_;
};
