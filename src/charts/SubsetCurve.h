#pragma once
// One series of the chart as Qwt draws it. Qwt's curves know no gaps, so the series is held as
// runs of drawable points (a point that is not drawn ends a run) and each run is drawn on its own.
// Every line of a run that shows is drawn, however many fall into one pixel column: a smoothed line
// lays its own tint over what is there, so leaving any out, or joining two into one, changes the
// pixels. What is left out is what cannot show: the points between the ends of a stretch beyond the
// graph area, found without clipping the whole run.
#include <qwt_plot_curve.h>

#include <QPolygonF>
#include <QVector>
#include <vector>

#include "ChartData.h"

class SubsetCurve : public QwtPlotCurve {
 public:
  explicit SubsetCurve(const QString& title);

  // The series' drawable points in plot coordinates. A spline is drawn through a run only where
  // its points are far enough apart for the curve to show.
  void SetRuns(kv527::chartdata::SubsetRuns runs, bool spline);
  // The chart's index of the last point drawn, -1 when there is none.
  long long LastPoint() const { return lastPoint_; }
  // Adds the chart's point `index`, which lies after the last point drawn: it continues the last
  // run when it follows that run's last point directly, and starts a run of its own otherwise.
  void AddPoint(const QPointF& point, long long index);
  // Every point mapped and the whole run clipped when false: the plain drawing, which the other
  // must match pixel for pixel.
  void SetThinned(bool thinned) { thinned_ = thinned; }

 protected:
  void drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                  const QRectF& canvasRect, int from, int to) const override;

 private:
  void DrawRun(QPainter* painter, const QPolygonF& run, const QRectF& canvasRect, const QRectF& clip) const;

  std::vector<int> runEnds_;
  long long lastPoint_ = -1;
  bool spline_ = false;
  bool thinned_ = true;
};

// A run's points on the screen clipped to `clip`: exactly the polygon QwtClipper::clipPolygonF makes
// of the whole run, at the cost of clipping only the stretches that leave the rectangle.
QPolygonF ClippedRun(const QPolygonF& points, const QRectF& clip);
