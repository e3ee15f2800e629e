#pragma once
// One series of the chart as Qwt draws it. Qwt's curves know no gaps, so the series is held as
// runs of drawable points (a null value, a missing X or a point outside the data ends a run) and
// each run is drawn on its own. Dense runs are thinned to what the pixels can show (first, lowest,
// highest and last point of each pixel column), which keeps a redraw of tens of thousands of
// points within a few milliseconds and looks the same.
#include <qwt_plot_curve.h>

#include <QPolygonF>
#include <QVector>
#include <vector>

class SubsetCurve : public QwtPlotCurve {
 public:
  explicit SubsetCurve(const QString& title);

  // `points` in plot coordinates; run i ends before index runEnds[i]. A spline is drawn through a
  // run only where its points are far enough apart for the curve to show.
  void SetRuns(const QVector<QPointF>& points, std::vector<int> runEnds, bool spline);

 protected:
  void drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                  const QRectF& canvasRect, int from, int to) const override;

 private:
  void DrawRun(QPainter* painter, const QPolygonF& run, const QRectF& canvasRect) const;

  std::vector<int> runEnds_;
  bool spline_ = false;
};

// Keeps of each run of points that fall into one pixel column its first, lowest, highest and last
// point, in their order.
QPolygonF ThinToPixelColumns(const QPolygonF& points);
