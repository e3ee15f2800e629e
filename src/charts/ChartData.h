#pragma once
// The chart's data as its chart state holds it: where each point lives, reading and writing points,
// the append operation, series labels, colours and line types, the line annotations, and the runs
// of drawable points that null values split. None of it needs a window or an application object.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

#include "ChartState.h"

// The kit properties of the append operation: n X values or n Y values per series.
constexpr int kAppendXDataII = 3659;
constexpr int kAppendYData = 3276;

namespace kv527::chartdata {

using kv527::chartstate::ChartState;

// Annotations beyond this count come only from damaged files.
constexpr int kMaxAnnotations = 4096;
constexpr double kMsPerDay = 86400000.0;

// The number of values the data arrays need for Subsets × Points, or -1 when that is absurd.
long long DataSize(const ChartState& state);
// Where point (subset, point) lives in the Y data and XDataII; -1 outside the chart.
long long DataIndex(const ChartState& state, int subset, int point);

// The Y value of a point; the null value where the chart holds none.
float YData(const ChartState& state, int subset, int point);
// False when the point lies outside the chart. Point −1 with 0 empties the Y data of every series;
// points not written since are not drawn.
bool SetYData(ChartState& state, int subset, int point, float value);
// The X value of a point (a TDateTime on a date/time axis); 0 where the chart holds none.
double XDataII(const ChartState& state, int subset, int point);
bool SetXDataII(ChartState& state, int subset, int point, double value);
// Writes points as SetYData and SetXDataII do, the chart's data arrays and layout looked up once
// rather than at every point: for filling a chart with many points. The chart's layout (series,
// points, order, null value) must stay as it is while the writer is in use.
class PointWriter {
 public:
  explicit PointWriter(ChartState& state);
  // Inline: a chart is filled with tens of thousands of points in one go.
  bool SetYData(int subset, int point, float value) {
    if (point == -1 && value == 0) {
      y_.clear();
      return true;
    }
    const long long i = Index(subset, point);
    if (i < 0) return false;
    if (i >= static_cast<long long>(y_.size()) && !GrowY(i)) return false;
    y_[static_cast<size_t>(i)] = value;
    return true;
  }
  bool SetXDataII(int subset, int point, double value) {
    const long long i = Index(subset, point);
    if (i < 0) return false;
    if (i >= static_cast<long long>(x2_.size()) && !GrowX(i)) return false;
    x2_[static_cast<size_t>(i)] = value;
    return true;
  }

 private:
  long long Index(int subset, int point) const {
    if (subset < 0 || subset >= subsets_ || point < 0 || point >= points_) return -1;
    return bySubset_ ? subset * points_ + point : point * subsets_ + subset;
  }
  // Make room for every point of the chart; false when `i` lies beyond them.
  bool GrowY(long long i);
  bool GrowX(long long i);

  std::vector<float>& y_;
  std::vector<double>& x2_;
  long long subsets_, points_, size_;
  float nullY_;
  bool bySubset_;
};

// The append operation (kit property kAppendXDataII or kAppendYData): `values` holds n values for
// each series, series after series. Each series drops its first n points, the rest move to the
// front and the n values take the last places. False when the chart holds no points.
bool Append(ChartState& state, int property, const std::vector<double>& values);

QString SubsetLabel(const ChartState& state, int subset);
void SetSubsetLabel(ChartState& state, int subset, const QString& text);
void SetSubsetColor(ChartState& state, int subset, uint32_t color);
void SetSubsetLineType(ChartState& state, int subset, int lineType);
// The colour and line type a series is drawn with, its own or the default.
uint32_t DrawnSubsetColor(const ChartState& state, int subset);
int DrawnSubsetLineType(const ChartState& state, int subset);

// Each index is one line at X; false for a negative or absurd index.
bool SetVertLineAnnotation(ChartState& state, int index, double x);
bool SetVertLineAnnotationType(ChartState& state, int index, int lineType);
bool SetVertLineAnnotationText(ChartState& state, int index, const QString& text);
bool SetVertLineAnnotationColor(ChartState& state, int index, uint32_t color);

// Plot coordinates of a chart X value (milliseconds on a date/time axis) and back.
double PlotX(const ChartState& state, double chartX);
double ChartX(const ChartState& state, double plotX);

// The number of series that can be drawn: those the Y data holds, up to a sane count.
int DrawnSubsets(const ChartState& state);
// Which points of the chart are drawn, and where, in plot coordinates: a null value, a missing X,
// a value that is not a number or a point beyond the data is not drawn. Reads the chart as it is
// when made; a chart changed in its layout (series, points, order, null value) needs a new one.
class DrawnPoints {
 public:
  explicit DrawnPoints(const ChartState& state);
  // False when the point is not drawn.
  bool At(int subset, long long point, QPointF* out) const;
  // The points of a series that the Y data reaches: none after them is drawn.
  long long PointsHeld(int subset) const;
  // Where point 0 of a series lives in the data, and how far apart its points lie.
  long long FirstIndex(int subset) const { return bySubset_ ? subset * points_ : subset; }
  long long Stride() const { return bySubset_ ? 1 : subsets_; }
  // False when the point at data index `i` (point `point` of its series) is not drawn.
  inline bool AtIndex(long long i, long long point, QPointF* out) const;

 private:
  const std::vector<float>& y_;
  const std::vector<double>& x2_;
  const std::vector<float>& x1_;
  long long subsets_, points_;
  float nullY_;
  bool xII_, bySubset_, dates_;
};

// The drawable points of a series, and where each run of them ends: a point that is not drawn
// ends a run. Also their bounds, and the index of the last point drawn (-1 for none).
struct SubsetRuns {
  QVector<QPointF> points;
  std::vector<int> runEnds;
  QRectF bounds;
  long long lastPoint = -1;
};
SubsetRuns DrawnRuns(const ChartState& state, int subset);

}  // namespace kv527::chartdata
