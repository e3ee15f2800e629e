#include "SubsetCurve.h"

#include <qwt_clipper.h>
#include <qwt_scale_map.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// The points of a series with their bounds, kept as points are added rather than found again.
class RunSeries : public QwtSeriesData<QPointF> {
 public:
  RunSeries(QVector<QPointF> points, const QRectF& bounds) : points_(std::move(points)) {
    d_boundingRect = bounds;
  }
  size_t size() const override { return static_cast<size_t>(points_.size()); }
  QPointF sample(size_t i) const override { return points_[static_cast<int>(i)]; }
  QRectF boundingRect() const override { return d_boundingRect; }
  const QPointF* data() const { return points_.constData(); }
  void Add(const QPointF& p) {
    points_.append(p);
    const QRectF& b = d_boundingRect;
    d_boundingRect = points_.size() == 1
                         ? QRectF(p, p)
                         : QRectF(QPointF(std::min(b.left(), p.x()), std::min(b.top(), p.y())),
                                  QPointF(std::max(b.right(), p.x()), std::max(b.bottom(), p.y())));
  }

 private:
  QVector<QPointF> points_;
};

// Which edge of the clip rectangle Qwt's clipper cuts a point away at: it clips by the left,
// right, top and bottom edge in turn, with these very comparisons (so a point that is not a number
// goes at the left edge). 0 for a point inside all four.
int FirstEdgeBeyond(const QPointF& p, const QRectF& clip) {
  if (!(p.x() >= clip.left())) return 1;
  if (!(p.x() <= clip.right())) return 2;
  if (!(p.y() >= clip.top())) return 3;
  if (!(p.y() <= clip.bottom())) return 4;
  return 0;
}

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

QPolygonF ClippedRun(const QPolygonF& points, const QRectF& clip) {
  const int n = points.size();
  const QPointF* p = points.constData();
  int i = 0;
  while (i < n && FirstEdgeBeyond(p[i], clip) == 0) ++i;
  if (i == n) return points;

  // The very polygon of the plain drawing, so the very pixels, whatever the pen. Each stage of the
  // clipper passes a point inside its edge on as it is, and what it makes of a line depends on the
  // line's two ends alone. So the run may be cut into pieces at points inside all four edges and
  // each piece clipped on its own. And of points in a row that one and the same edge cuts away
  // first, the stages before that edge pass them all on as they are and that edge drops them all,
  // keeping only what the lines into and out of the row give: the points between the row's two
  // ends change nothing and go.
  QPolygonF out;
  out.reserve(n);
  for (int k = 0; k < i; ++k) out.append(p[k]);
  QPolygonF piece;
  while (i < n) {
    piece.clear();
    const bool fromInside = i > 0;
    if (fromInside) piece.append(p[i - 1]);
    int previousEdge = 0, edge = FirstEdgeBeyond(p[i], clip);
    for (; i < n && edge != 0; ++i) {
      const int nextEdge = i + 1 < n ? FirstEdgeBeyond(p[i + 1], clip) : 0;
      if (edge != previousEdge || edge != nextEdge) piece.append(p[i]);
      previousEdge = edge;
      edge = nextEdge;
    }
    if (i < n) piece.append(p[i]);
    const QPolygonF clipped = QwtClipper::clipPolygonF(clip, piece, false);
    // A piece that begins inside begins with its first point, which is out already.
    for (int k = fromInside ? 1 : 0; k < clipped.size(); ++k) out.append(clipped[k]);
    if (i == n) break;
    for (++i; i < n && FirstEdgeBeyond(p[i], clip) == 0; ++i) out.append(p[i]);
  }
  return out;
}

SubsetCurve::SubsetCurve(const QString& title) : QwtPlotCurve(title) {
  setLegendAttribute(QwtPlotCurve::LegendShowLine);
  setRenderHint(QwtPlotItem::RenderAntialiased, true);
}

void SubsetCurve::SetRuns(kv527::chartdata::SubsetRuns runs, bool spline) {
  runEnds_ = std::move(runs.runEnds);
  lastPoint_ = runs.lastPoint;
  spline_ = spline;
  setData(new RunSeries(std::move(runs.points), runs.bounds));
}

void SubsetCurve::AddPoint(const QPointF& point, long long index) {
  auto* series = static_cast<RunSeries*>(data());
  series->Add(point);
  const int end = static_cast<int>(series->size());
  if (lastPoint_ >= 0 && index == lastPoint_ + 1 && !runEnds_.empty())
    runEnds_.back() = end;
  else
    runEnds_.push_back(end);
  lastPoint_ = index;
}

void SubsetCurve::drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                             const QRectF& canvasRect, int, int) const {
  const auto* series = static_cast<const RunSeries*>(data());
  if (!series) return;
  painter->save();
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  painter->setRenderHint(QPainter::Antialiasing, testRenderHint(RenderAntialiased));
  // The clipped runs may run along just outside the canvas; none of that may show on its frame.
  painter->setClipRect(canvasRect, Qt::IntersectClip);
  // Clipped before they are drawn: points far outside the canvas (a deep zoom) would overflow the
  // rasteriser.
  const double margin = painter->pen().widthF() + 2;
  const QRectF clip = canvasRect.adjusted(-margin, -margin, margin, margin);
  const QPointF* samples = series->data();
  int begin = 0;
  QPolygonF run;
  for (int end : runEnds_) {
    end = std::min(end, static_cast<int>(series->size()));
    if (end <= begin) continue;
    run.resize(end - begin);
    QPointF* out = run.data();
    for (int i = begin; i < end; ++i)
      *out++ = QPointF(xMap.transform(samples[i].x()), yMap.transform(samples[i].y()));
    DrawRun(painter, run, canvasRect, clip);
    begin = end;
  }
  painter->restore();
}

void SubsetCurve::DrawRun(QPainter* painter, const QPolygonF& run, const QRectF& canvasRect,
                          const QRectF& clip) const {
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
  const QPolygonF visible = thinned_ ? ClippedRun(run, clip) : QwtClipper::clipPolygonF(clip, run, false);
  if (visible.size() < 2) return;
  // A spline only where the points lie a few pixels apart: denser, it would look like the lines and
  // cost many times their drawing. The clipped points span no more than the clip rectangle (give or
  // take a rounding), so a run with more points than that needs no walk over them to know.
  if (spline_ && visible.size() * 4 <= clip.width() + 1 &&
      visible.size() * 4 <= visible.boundingRect().width()) {
    painter->drawPath(SplineThrough(visible));
  } else {
    painter->drawPolyline(visible);
  }
}
