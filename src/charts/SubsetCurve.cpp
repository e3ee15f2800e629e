#include "SubsetCurve.h"

#include <qwt_clipper.h>
#include <qwt_scale_map.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

SubsetCurve::SubsetCurve(const QString& title) : QwtPlotCurve(title) {
  setLegendAttribute(QwtPlotCurve::LegendShowLine);
  setRenderHint(QwtPlotItem::RenderAntialiased, true);
}

void SubsetCurve::SetRuns(const QVector<QPointF>& points, std::vector<int> runEnds, bool spline) {
  runEnds_ = std::move(runEnds);
  spline_ = spline;
  setSamples(points);
}

QPolygonF ThinToPixelColumns(const QPolygonF& points) {
  QPolygonF out;
  const int n = points.size();
  if (n <= 4) return points;
  out.reserve(std::min(n, 4096));
  int i = 0;
  while (i < n) {
    const double column = std::floor(points[i].x());
    int first = i, low = i, high = i, last = i;
    int j = i + 1;
    for (; j < n && std::floor(points[j].x()) == column; ++j) {
      if (points[j].y() < points[low].y()) low = j;
      if (points[j].y() > points[high].y()) high = j;
      last = j;
    }
    int picks[4] = {first, std::min(low, high), std::max(low, high), last};
    int previous = -1;
    for (int k : picks) {
      if (k != previous) out.append(points[k]);
      previous = k;
    }
    i = j;
  }
  return out;
}

namespace {
// A Catmull-Rom curve through the points, as cubic Bezier pieces.
QPainterPath SplineThrough(const QPolygonF& p) {
  QPainterPath path(p.front());
  const int n = p.size();
  for (int i = 0; i + 1 < n; ++i) {
    const QPointF& p0 = p[std::max(0, i - 1)];
    const QPointF& p1 = p[i];
    const QPointF& p2 = p[i + 1];
    const QPointF& p3 = p[std::min(n - 1, i + 2)];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  return path;
}
}  // namespace

void SubsetCurve::drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                             const QRectF& canvasRect, int, int) const {
  const QwtSeriesData<QPointF>* series = data();
  if (!series) return;
  painter->save();
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  painter->setRenderHint(QPainter::Antialiasing, testRenderHint(RenderAntialiased));
  // The clipped runs may run along just outside the canvas; none of that may show on its frame.
  painter->setClipRect(canvasRect, Qt::IntersectClip);
  int begin = 0;
  QPolygonF run;
  for (int end : runEnds_) {
    end = std::min(end, static_cast<int>(series->size()));
    if (end <= begin) continue;
    run.resize(end - begin);
    for (int i = begin; i < end; ++i) {
      const QPointF s = series->sample(static_cast<size_t>(i));
      run[i - begin] = QPointF(xMap.transform(s.x()), yMap.transform(s.y()));
    }
    DrawRun(painter, run, canvasRect);
    begin = end;
  }
  painter->restore();
}

void SubsetCurve::DrawRun(QPainter* painter, const QPolygonF& run, const QRectF& canvasRect) const {
  // A lone sample between gaps would otherwise vanish: it shows as a dot.
  if (run.size() == 1) {
    if (!canvasRect.contains(run.front())) return;
    const double r = std::max(1.5, painter->pen().widthF());
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen().color());
    painter->drawEllipse(run.front(), r, r);
    painter->restore();
    return;
  }
  // Clipped first: points far outside the canvas (a deep zoom) would overflow the rasteriser.
  const double margin = painter->pen().widthF() + 2;
  const QRectF clip = canvasRect.adjusted(-margin, -margin, margin, margin);
  const QPolygonF visible = ThinToPixelColumns(QwtClipper::clipPolygonF(clip, run, false));
  if (visible.size() < 2) return;
  // A spline only where the points lie a few pixels apart: denser, it would look like the lines and
  // cost many times their drawing.
  if (spline_ && visible.size() * 4 <= visible.boundingRect().width()) {
    painter->drawPath(SplineThrough(visible));
  } else {
    painter->drawPolyline(visible);
  }
}
