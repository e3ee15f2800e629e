#include "SubsetCurve.h"

#include <qwt_clipper.h>
#include <qwt_scale_map.h>

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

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

// A pen that QPainter draws by filling the outline of the whole line: wider than one pixel on
// the screen. The outline of a long line across the graph area costs the rasteriser far more than
// its pixels need (each cell it finds is looked up along the whole row of the outline), so such a
// line is drawn a few pixel columns at a time, with the very pixels of one drawing:
//
// A pixel's shade comes from the outline's edges in its own cell and from the rise and fall of
// those to its left on its row. For each strip of columns, the stretches of the line whose
// segments' strokes come near the strip are stroked together, with the painter clipped to the
// strip. Inside the strip every edge of the whole outline is there as the whole line has it:
// QPainter's stroker makes each segment's sides and each join from that segment and its
// neighbours alone. What differs is where the whole outline goes on around the segments left out,
// and the ends of the stretches that stand there now: each such difference is a closed loop around
// segments (and their joins and ends) that stay clear of the strip, which winds around no point
// of the strip, and so gives its pixels nothing.
bool DrawnAsOutline(const QPainter& painter) {
  const QPen& pen = painter.pen();
  const QPaintEngine* engine = painter.paintEngine();
  const QTransform& device = painter.deviceTransform();
  // Whole pixel columns on the device for the strips, and one rasteriser whose cells are pixels.
  return engine && engine->type() == QPaintEngine::Raster && !pen.isCosmetic() && pen.widthF() > 1 &&
         pen.style() == Qt::SolidLine && painter.testRenderHint(QPainter::Antialiasing) &&
         device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
         device.dy() == std::floor(device.dy());
}

// How far the stroke reaches beyond its line on either side, and a little more: rounding to the
// rasteriser's fixed point moves an edge by less than a 64th of a pixel.
double StrokeReach(const QPen& pen) {
  double factor = 1;
  if (pen.capStyle() == Qt::SquareCap) factor = std::sqrt(2.0);
  if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
    factor = std::max(factor, pen.miterLimit());
  return pen.widthF() / 2 * factor + 1.0 / 16;
}

// Segments a strip holds on average, so that a short or sparse line costs a few calls at most;
// narrower strips keep the rows of cells shorter but stroke more segments twice.
constexpr int kSegmentsPerStrip = 256;
constexpr int kMinStripWidth = 16;
// Stretches of one strip this few segments apart are joined: the segments between change nothing.
constexpr int kJoinedGap = 8;

void DrawInStrips(QPainter* painter, const QPolygonF& line, const QRectF& canvasRect) {
  const int n = line.size();
  const QPointF* p = line.constData();
  // The whole pixels the painter may draw on in the graph area. A segment whose stroke stays clear
  // of them is in no strip: the stretches of a line beyond the top or bottom are left out too.
  const QRectF area = painter->hasClipping() ? canvasRect & painter->clipBoundingRect() : canvasRect;
  if (area.isEmpty()) return;
  const double left = std::floor(area.left()), right = std::ceil(area.right());
  const double top = std::floor(area.top()), bottom = std::ceil(area.bottom());
  const int columns = static_cast<int>(right - left);
  const int width = std::max(
      kMinStripWidth, static_cast<int>(std::ceil(static_cast<double>(columns) * kSegmentsPerStrip / n)));
  if (width >= columns) {
    painter->drawPolyline(line);
    return;
  }
  const int strips = (columns + width - 1) / width;
  const double reach = StrokeReach(painter->pen());
  struct Stretch {
    int first, last;  // segments
  };
  std::vector<std::vector<Stretch>> stretches(static_cast<size_t>(strips));
  for (int i = 0; i + 1 < n; ++i) {
    const double low = std::min(p[i].x(), p[i + 1].x()) - reach - left;
    const double high = std::max(p[i].x(), p[i + 1].x()) + reach - left;
    if (high < 0 || low >= columns || std::max(p[i].y(), p[i + 1].y()) + reach < top ||
        std::min(p[i].y(), p[i + 1].y()) - reach > bottom)
      continue;
    const int from = std::max(0, static_cast<int>(std::floor(low / width)));
    const int to = std::min(strips - 1, static_cast<int>(std::floor(high / width)));
    for (int k = from; k <= to; ++k) {
      std::vector<Stretch>& strip = stretches[static_cast<size_t>(k)];
      if (!strip.empty() && strip.back().last + kJoinedGap >= i)
        strip.back().last = i;
      else
        strip.push_back({i, i});
    }
  }
  for (int k = 0; k < strips; ++k) {
    const std::vector<Stretch>& strip = stretches[static_cast<size_t>(k)];
    if (strip.empty()) continue;
    painter->save();
    painter->setClipRect(QRectF(left + k * width, top, width, bottom - top), Qt::IntersectClip);
    // Segment i runs from point i to point i + 1. The stretches are stroked in one go: apart, each
    // would lay its tint over the others where they cross.
    if (strip.size() == 1) {
      painter->drawPolyline(p + strip[0].first, strip[0].last - strip[0].first + 2);
    } else {
      QPainterPath path;
      for (const Stretch& s : strip) {
        path.moveTo(p[s.first]);
        for (int i = s.first + 1; i <= s.last + 1; ++i) path.lineTo(p[i]);
      }
      painter->drawPath(path);
    }
    painter->restore();
  }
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
  } else if (thinned_ && DrawnAsOutline(*painter)) {
    DrawInStrips(painter, visible, canvasRect);
  } else {
    painter->drawPolyline(visible);
  }
}
