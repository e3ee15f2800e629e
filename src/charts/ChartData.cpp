/*
 * Gives checked access to a chart's data and per-series settings held in a ChartState: Y values as
 * float and second X values as double, each series (subset) and point mapped to one slot of a flat
 * array by state.dataIndex. Reads out of range give the null Y value or 0; writes go through
 * PointWriter, which grows an array to subsets × points at once and fills new slots so they are
 * not drawn. Append shifts every series left and puts new values at its end. DrawnPoints reads
 * points for drawing, dropping null and non-finite ones, and DrawnRuns turns one series into runs
 * of consecutive drawn points with their bounds.
 */
#include "ChartData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "ChartLook.h"

namespace kv527::chartdata {
namespace {
// Far more values than any data set of the meter or any list the program turns into a graph; a
// chart asking for more (a damaged file) gets no data rather than an allocation it cannot have.
constexpr long long kMaxDataValues = 1LL << 26;
// Series and labels beyond these counts come only from damaged files.
constexpr int kMaxSubsetsDrawn = 256;
// Indexes above 1 << 20 leave labels, colours and line types unchanged, so one damaged index
// cannot grow these lists without limit.
constexpr int kMaxIndex = 1 << 20;

// TDateTime day 25569 is 1970-01-01. The date/time axis counts the chart's local wall-clock time
// as if it were UTC milliseconds, so labels show exactly the time the chart holds and the mapping
// stays linear (no daylight-saving jumps, no per-point time-zone lookups).
constexpr double kUnixEpochDay = 25569.0;

// Series without a colour of their own.
const uint32_t kDefaultColors[] = {PEargb(255, 0, 0, 0),     PEargb(255, 255, 0, 0), PEargb(255, 230, 180, 0),
                                   PEargb(255, 0, 128, 0),   PEargb(255, 0, 0, 255), PEargb(255, 128, 0, 128),
                                   PEargb(255, 0, 128, 128), PEargb(255, 128, 64, 0)};

bool Finite(double v) { return std::isfinite(v); }
// Day 25570.5 gives 1.5 × kMsPerDay; ChartX undoes this.
double DateMs(double day) { return (day - kUnixEpochDay) * kMsPerDay; }
}  // namespace

namespace {
long long DataSizeOf(long long subsets, long long points) {
  // -1 for no series, no points, or more than kMaxDataValues slots; the product is formed in long
  // long.
  if (subsets <= 0 || points <= 0 || subsets * points > kMaxDataValues) return -1;
  return subsets * points;
}
}  // namespace

long long DataSize(const ChartState& state) { return DataSizeOf(state.Subsets(), state.Points()); }

long long DataIndex(const ChartState& state, int subset, int point) {
  const long long s = state.Subsets(), p = state.Points();
  // Checked against the counts only, not the arrays' lengths; the readers compare with their
  // vector's size themselves.
  if (subset < 0 || subset >= s || point < 0 || point >= p) return -1;
  return static_cast<long long>(state.dataIndex(subset, point));
}

float YData(const ChartState& state, int subset, int point) {
  const long long i = DataIndex(state, subset, point);
  const std::vector<float>& y = state.YData();
  // A slot the array does not yet hold reads as the null Y value, the same as a point never
  // written.
  if (i < 0 || i >= static_cast<long long>(y.size())) return static_cast<float>(state.NullDataValueY());
  return y[static_cast<size_t>(i)];
}

bool SetYData(ChartState& state, int subset, int point, float value) {
  // A writer made for each call reads the state's counts as they are at that moment.
  return PointWriter(state).SetYData(subset, point, value);
}

double XDataII(const ChartState& state, int subset, int point) {
  const long long i = DataIndex(state, subset, point);
  const std::vector<double>& x = state.XDataII();
  if (i < 0 || i >= static_cast<long long>(x.size())) return 0.0;
  return x[static_cast<size_t>(i)];
}

bool SetXDataII(ChartState& state, int subset, int point, double value) {
  return PointWriter(state).SetXDataII(subset, point, value);
}

// Counts and the null value are taken once here, so a writer made before Subsets or Points change
// keeps the old layout; size_ is -1 when the chart has no valid size, which makes every Grow fail.
PointWriter::PointWriter(ChartState& state)
    : y_(state.YData()),
      x2_(state.XDataII()),
      subsets_(state.Subsets()),
      points_(state.Points()),
      size_(DataSizeOf(subsets_, points_)),
      nullY_(static_cast<float>(state.NullDataValueY())),
      bySubset_(state.SubsetByPoint() != 0) {}

bool PointWriter::GrowY(long long i) {
  // i must lie below size_; the array is grown to its full size at once rather than to i + 1, so
  // later writes need no further growth.
  if (size_ <= i) return false;
  // Points not written are null, so they are never drawn.
  y_.resize(static_cast<size_t>(size_), nullY_);
  return true;
}

bool PointWriter::GrowX(long long i) {
  if (size_ <= i) return false;
  x2_.resize(static_cast<size_t>(size_), 0.0);
  return true;
}

namespace {
// Each series drops its first n values, moves the rest to the front and puts the new ones after
// them; values holds n per series, series after series. With 5 points and n 2, slots 0..2 take old
// 2..4 and the new values go to 3 and 4; with n 7 nothing is kept, skip is 2 and values 2..6 fill
// slots 0..4.
template <class T>
void AppendPerSeries(std::vector<T>& data, const std::vector<double>& values, int subsets, int points,
                     size_t n, const std::function<long long(int, int)>& index) {
  const size_t keep = n < static_cast<size_t>(points) ? static_cast<size_t>(points) - n : 0;
  for (int s = 0; s < subsets; ++s) {
    for (size_t p = 0; p < keep; ++p)
      data[static_cast<size_t>(index(s, static_cast<int>(p)))] =
          data[static_cast<size_t>(index(s, static_cast<int>(p + n)))];
    // When more values come than the series holds, only the last ones fit.
    const size_t skip = n > static_cast<size_t>(points) ? n - static_cast<size_t>(points) : 0;
    for (size_t k = skip; k < n; ++k) {
      const int target = static_cast<int>(keep + k - skip);
      data[static_cast<size_t>(index(s, target))] = static_cast<T>(values[static_cast<size_t>(s) * n + k]);
    }
  }
}
}  // namespace

bool Append(ChartState& state, int property, const std::vector<double>& values) {
  const long long size = DataSize(state);
  const int subsets = state.Subsets();
  // DataSize is checked first, so subsets is positive before the modulo; values must split evenly
  // over the series: 6 values for 2 series give n 3.
  if (size < 0 || values.empty() || values.size() % static_cast<size_t>(subsets) != 0) return false;
  const size_t n = values.size() / static_cast<size_t>(subsets);
  auto index = [&state](int s, int p) { return DataIndex(state, s, p); };
  if (property == kAppendXDataII) {
    std::vector<double>& x = state.XDataII();
    // Grown to the full size first, so every index AppendPerSeries asks for lies inside the array.
    if (static_cast<long long>(x.size()) < size) x.resize(static_cast<size_t>(size), 0.0);
    AppendPerSeries(x, values, subsets, state.Points(), n, index);
    return true;
  }
  if (property == kAppendYData) {
    std::vector<float>& y = state.YData();
    if (static_cast<long long>(y.size()) < size)
      y.resize(static_cast<size_t>(size), static_cast<float>(state.NullDataValueY()));
    AppendPerSeries(y, values, subsets, state.Points(), n, index);
    return true;
  }
  // Any other property leaves the data unchanged.
  return false;
}

QString SubsetLabel(const ChartState& state, int subset) {
  if (subset < 0) return {};
  return QStr(state.SubsetLabels().label(static_cast<size_t>(subset)));
}

void SetSubsetLabel(ChartState& state, int subset, const QString& text) {
  if (subset < 0 || subset > kMaxIndex) return;
  auto& items = state.SubsetLabels().items;
  if (items.size() <= static_cast<size_t>(subset)) items.resize(static_cast<size_t>(subset) + 1);
  items.set(static_cast<size_t>(subset), U16(text));
}

void SetSubsetColor(ChartState& state, int subset, uint32_t color) {
  if (subset < 0 || subset > kMaxIndex) return;
  auto& colors = state.SubsetColors();
  // Gap entries get the palette colour DrawnSubsetColor would show at that index, as pushing at
  // size k takes entry k mod 8, so series without a colour keep their look when a later one gets
  // one.
  while (colors.size() <= static_cast<size_t>(subset))
    colors.push_back(kDefaultColors[colors.size() % std::size(kDefaultColors)]);
  colors[static_cast<size_t>(subset)] = color;
}

void SetSubsetLineType(ChartState& state, int subset, int lineType) {
  if (subset < 0 || subset > kMaxIndex) return;
  auto& types = state.SubsetLineTypes();
  // Gaps get ltThinSolid, the type DrawnSubsetLineType shows for series without one.
  if (types.size() <= static_cast<size_t>(subset)) types.resize(static_cast<size_t>(subset) + 1, ltThinSolid);
  types[static_cast<size_t>(subset)] = static_cast<uint32_t>(lineType);
}

uint32_t DrawnSubsetColor(const ChartState& state, int subset) {
  const auto& colors = state.SubsetColors();
  // Past the list the palette repeats: subset 9 gets entry 1, the second colour.
  return static_cast<size_t>(subset) < colors.size() ? colors[static_cast<size_t>(subset)]
                                                     : kDefaultColors[subset % std::size(kDefaultColors)];
}

int DrawnSubsetLineType(const ChartState& state, int subset) {
  const auto& lineTypes = state.SubsetLineTypes();
  return static_cast<size_t>(subset) < lineTypes.size()
             ? static_cast<int>(lineTypes[static_cast<size_t>(subset)])
             : ltThinSolid;
}

namespace {
template <class Vector, class Value>
bool SetAt(Vector& v, int index, const Value& value, const Value& fill) {
  // Indexes 0 to kMaxAnnotations are taken, both ends included; the gaps before index get fill.
  if (index < 0 || index > kMaxAnnotations) return false;
  if (v.size() <= static_cast<size_t>(index)) v.resize(static_cast<size_t>(index) + 1, fill);
  v[static_cast<size_t>(index)] = value;
  return true;
}
}  // namespace

bool SetVertLineAnnotation(ChartState& state, int index, double x) {
  // Lines between never given a position get NaN.
  return SetAt(state.VertLineAnnotation(), index, x, std::numeric_limits<double>::quiet_NaN());
}
bool SetVertLineAnnotationType(ChartState& state, int index, int lineType) {
  return SetAt(state.VertLineAnnotationType(), index, static_cast<uint32_t>(lineType), uint32_t{ltThinSolid});
}
bool SetVertLineAnnotationText(ChartState& state, int index, const QString& text) {
  if (index < 0 || index > kMaxAnnotations) return false;
  auto& texts = state.VertLineAnnotationText().items;
  if (texts.size() <= static_cast<size_t>(index)) texts.resize(static_cast<size_t>(index) + 1);
  texts.set(static_cast<size_t>(index), U16(text));
  return true;
}
bool SetVertLineAnnotationColor(ChartState& state, int index, uint32_t color) {
  return SetAt(state.VertLineAnnotationColor(), index, color, PEargb(255, 0, 0, 0));
}

double PlotX(const ChartState& state, double chartX) {
  // In date/time mode a chart X is a day number and a plot X milliseconds; otherwise the two are
  // the same.
  return state.DateTimeMode() == sgVBDateTime ? DateMs(chartX) : chartX;
}

double ChartX(const ChartState& state, double plotX) {
  return state.DateTimeMode() == sgVBDateTime ? plotX / kMsPerDay + kUnixEpochDay : plotX;
}

int DrawnSubsets(const ChartState& state) {
  const long long s = state.Subsets(), p = state.Points();
  // Only series that have data can be drawn: the Y data holds at most y.size() of them.
  if (s <= 0 || p <= 0) return 0;
  return static_cast<int>(
      std::min<long long>({s, static_cast<long long>(state.YData().size()), kMaxSubsetsDrawn}));
}

// Flags read once: whether X comes from XDataII or XData, and whether X values are days to turn
// into milliseconds.
DrawnPoints::DrawnPoints(const ChartState& state)
    : y_(state.YData()),
      x2_(state.XDataII()),
      x1_(state.XData()),
      subsets_(state.Subsets()),
      points_(state.Points()),
      nullY_(static_cast<float>(state.NullDataValueY())),
      xII_(state.UsingXDataII() != 0),
      bySubset_(state.SubsetByPoint() != 0),
      dates_(state.DateTimeMode() == sgVBDateTime) {}

inline bool DrawnPoints::AtIndex(long long i, long long point, QPointF* out) const {
  if (i >= static_cast<long long>(y_.size())) return false;
  const float yv = y_[static_cast<size_t>(i)];
  double xv;
  if (xII_) {
    if (i >= static_cast<long long>(x2_.size())) return false;
    xv = x2_[static_cast<size_t>(i)];
  } else {
    // Without XDataII, a point with no X value of its own takes its 1-based position, point + 1.
    xv =
        i < static_cast<long long>(x1_.size()) ? x1_[static_cast<size_t>(i)] : static_cast<double>(point + 1);
  }
  if (dates_) xv = DateMs(xv);
  // Dates are converted before the finiteness test; a Y equal to the null value is dropped, and
  // *out is written only for a drawn point.
  if (yv == nullY_ || !Finite(yv) || !Finite(xv)) return false;
  *out = QPointF(xv, yv);
  return true;
}

bool DrawnPoints::At(int subset, long long point, QPointF* out) const {
  if (subset < 0 || subset >= subsets_ || point < 0 || point >= points_) return false;
  return AtIndex(FirstIndex(subset) + point * Stride(), point, out);
}

long long DrawnPoints::PointsHeld(int subset) const {
  const long long y = static_cast<long long>(y_.size());
  if (subset < 0 || subset >= subsets_ || points_ <= 0) return 0;
  // Series by series, this counts the values from s × points on: 10 values, 4 points, subset 2
  // gives 10 - 8 = 2. Otherwise it counts the slots s, s + subsets, … below y.size(): 10 values, 3
  // series, subset 1 gives (10 - 1 + 2) / 3 = 3. The result is clamped to 0..points.
  const long long held = bySubset_ ? y - subset * points_ : (y - subset + subsets_ - 1) / subsets_;
  return std::clamp(held, 0LL, points_);
}

SubsetRuns DrawnRuns(const ChartState& state, int subset) {
  const DrawnPoints drawn(state);
  SubsetRuns runs;
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = maxX;
  // -2 so the first drawn point ends no run.
  long long last = -2;
  const long long held = drawn.PointsHeld(subset);
  // Every reset walks all points of every series: written in place into room made once, the
  // point's place in the data stepped rather than found again.
  runs.points.resize(static_cast<int>(held));
  QPointF* const out = runs.points.data();
  int count = 0;
  const long long stride = drawn.Stride();
  long long i = drawn.FirstIndex(subset);
  for (long long point = 0; point < held; ++point, i += stride) {
    // Each point is read straight into the next free slot; count moves only for a drawn point, so
    // a dropped point's slot is reused.
    QPointF& p = out[count];
    if (!drawn.AtIndex(i, point, &p)) continue;
    // A point not drawn since the last one drawn ends that one's run.
    if (last >= 0 && last != point - 1) runs.runEnds.push_back(count);
    ++count;
    last = point;
    minX = p.x() < minX ? p.x() : minX;
    maxX = p.x() > maxX ? p.x() : maxX;
    minY = p.y() < minY ? p.y() : minY;
    maxY = p.y() > maxY ? p.y() : maxY;
  }
  // Gives back the room of the points not drawn.
  runs.points.resize(count);
  if (last >= 0) {
    runs.runEnds.push_back(count);
    runs.bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    // lastPoint counts among all the series' points, not among the drawn ones.
    runs.lastPoint = last;
  } else {
    // Qwt's bounds of no points.
    runs.bounds = QRectF(0.0, 0.0, -1.0, -1.0);
  }
  return runs;
}

}  // namespace kv527::chartdata
