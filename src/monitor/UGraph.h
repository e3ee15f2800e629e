#pragma once
// A graph window: one chart in an MDI child. Captioned "Real-Time Graph" it is the real-time graph
// that the watchdog's samples fill; graph windows opened from graph files and lists turned into
// graphs are the same window with another caption, and share its zoom and customization handlers.
#include <QPointer>
#include <QWidget>

#include "LinkInterfaces.h"
#include "MdiChild.h"
#include "SharedRecords.h"

class PESGraph;
class QMdiArea;
class QMdiSubWindow;

// What graph windows need of the main window.
class GraphHost {
 public:
  virtual ~GraphHost() = default;
  // The toolbar button Undo Zoom (UndoZoom).
  virtual void SetUndoZoomEnabled(bool enabled) = 0;
  // The check of View > Real Time Graph (RealTimeGraph1).
  virtual void SetRealTimeGraphChecked(bool checked) = 0;
};

class TfrmGraph : public QWidget {
  Q_OBJECT

 public:
  TfrmGraph(TSharedRecords& records, GraphHost& host, QWidget* parent = nullptr);
  ~TfrmGraph() override;

  // The size of the chart's area as designed, and the window's place as designed.
  static const QSize kClientSize;
  static const QPoint kDesignedPlace;

  // Puts the window into the MDI area at its designed size and place (moved back inside the area
  // as far as it fits there) unless `place` says otherwise, and shows it.
  void ShowInMdiArea(QMdiArea& area, MdiPlace place = MdiPlace::At(kDesignedPlace));
  // The same in two steps, for a window whose chart is set up in between: a chart shown before it
  // is set up is built twice, once as it comes and once as it is set up.
  void AddToMdiArea(QMdiArea& area, MdiPlace place = MdiPlace::At(kDesignedPlace));
  void ShowInArea();
  // The window that holds the graph: its MDI subwindow, or the graph window itself.
  QWidget* Frame() const;
  // Back from minimised.
  void Restore();

  // One sample of the watchdog at `time`: a roll first when the chart is full, then the point at
  // index PointCount (or, for a bad %RH, a gap there), the index moved on, the time window
  // extended when the time passed its right edge, and the chart redrawn.
  void AddRealTimePoint(TDateTime time, const RealTimeSample& rh, const RealTimeSample& temperature,
                        const RealTimeSample& dewPoint);

  // The chart's events.
  void PESGraph1ZoomIn();
  void PESGraph1CustomizeDlg();

  PESGraph* PESGraph1 = nullptr;

 protected:
  // Closing is always allowed, and frees the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  TSharedRecords& records_;
  GraphHost& host_;
  QPointer<QMdiSubWindow> sub_;
};

// The caption that makes a graph window the real-time graph.
extern const char* const kRealTimeGraphCaption;
