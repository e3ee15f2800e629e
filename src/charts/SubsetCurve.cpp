#include "SubsetCurve.h"

#include <qwt_clipper.h>
#include <qwt_scale_map.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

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

// Keeps of the points that fall into one pixel column in a row the first and the last, and the
// lowest and the highest with the points on either side of them, in their order: the lines between
// them cover what all of them would, and a lone spike keeps its flanks.
// Keeps of the points that fall into one pixel column in a row the first, lowest, highest and last,
// in their order: the lines between them cover what all of them would.
class ColumnThinner {
 public:
  explicit ColumnThinner(QPolygonF& out) : out_(out) {}
  void Add(const QPointF& p) {
    const double column = std::floor(p.x());
    if (count_ > 0 && column == column_) {
      if (p.y() < low_.y()) {
        low_ = p;
        lowAt_ = count_;
      }
      if (p.y() > high_.y()) {
        high_ = p;
        highAt_ = count_;
      }
      last_ = p;
      ++count_;
      return;
    }
    Flush();
    column_ = column;
    first_ = low_ = high_ = last_ = p;
    lowAt_ = highAt_ = 0;
    count_ = 1;
  }
  void Flush() {
    if (count_ == 0) return;
    out_.append(first_);
    const bool lowFirst = lowAt_ <= highAt_;
    const int at[2] = {lowFirst ? lowAt_ : highAt_, lowFirst ? highAt_ : lowAt_};
    const QPointF pick[2] = {lowFirst ? low_ : high_, lowFirst ? high_ : low_};
    int previous = 0;
    for (int k = 0; k < 2; ++k) {
      if (at[k] != previous) out_.append(pick[k]);
      previous = at[k];
    }
    if (count_ - 1 != previous) out_.append(last_);
    count_ = 0;
  }

 private:
  QPolygonF& out_;
  double column_ = 0;
  QPointF first_, low_, high_, last_;
  int lowAt_ = 0, highAt_ = 0, count_ = 0;
};

// Which sides of the clip rectangle a point lies beyond.
int Outside(const QPointF& p, const QRectF& clip) {
  return (p.x() < clip.left() ? 1 : 0) | (p.x() > clip.right() ? 2 : 0) | (p.y() < clip.top() ? 4 : 0) |
         (p.y() > clip.bottom() ? 8 : 0);
}

// A run mapped to the screen and thinned. Of three points in a row beyond one and the same side
// of the clip rectangle the middle one is left out: the line from the first to the third stays
// beyond that side as well, and none of it shows.
QPolygonF ThinnedRun(const QPointF* samples, int count, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                     const QRectF& clip) {
  QPolygonF out;
  ColumnThinner thinner(out);
  QPointF pending;
  int keptSides = 0, pendingSides = 0;
  bool havePending = false;
  for (int i = 0; i < count; ++i) {
    const QPointF p(xMap.transform(samples[i].x()), yMap.transform(samples[i].y()));
    const int sides = Outside(p, clip);
    if (havePending) {
      if ((keptSides & pendingSides & sides) == 0) {
        thinner.Add(pending);
        keptSides = pendingSides;
      }
    }
    pending = p;
    pendingSides = sides;
    havePending = true;
  }
  if (havePending) thinner.Add(pending);
  thinner.Flush();
  return out;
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
    if (thinned_) {
      run = ThinnedRun(samples + begin, end - begin, xMap, yMap, clip);
    } else {
      run.resize(end - begin);
      for (int i = begin; i < end; ++i)
        run[i - begin] = QPointF(xMap.transform(samples[i].x()), yMap.transform(samples[i].y()));
    }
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
  const QPolygonF visible = QwtClipper::clipPolygonF(clip, run, false);
  if (visible.size() < 2) return;
  // A spline only where the points lie a few pixels apart: denser, it would look like the lines and
  // cost many times their drawing.
  if (spline_ && visible.size() * 4 <= visible.boundingRect().width()) {
    painter->drawPath(SplineThrough(visible));
  } else {
    painter->drawPolyline(visible);
  }
}
