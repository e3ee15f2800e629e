// The chart's data on its own: points, the append operation and the runs a null value splits,
// all without a window or an application object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ChartData.h"
#include "ChartLook.h"

namespace cd = kv527::chartdata;
using kv527::chartstate::ChartState;

namespace {
struct NewChart {
  NewChart() { ApplyComponentDefaults(state); }
  ChartState state;
};

std::vector<float> SeriesY(const ChartState& state, int subset) {
  std::vector<float> out;
  for (int p = 0; p < state.Points(); ++p) out.push_back(cd::YData(state, subset, p));
  return out;
}
}  // namespace

TEST(ChartData, PointsNotWrittenAndEmptiedYDataReadAsTheNullValue) {
  NewChart chart;
  ChartState& state = chart.state;
  state.setSubsets(3);
  state.setPoints(4);
  state.setNullDataValueY(999.9);
  EXPECT_TRUE(cd::SetYData(state, 1, 2, 5.5f));
  EXPECT_EQ(cd::YData(state, 1, 2), 5.5f);
  EXPECT_EQ(cd::YData(state, 0, 0), 999.9f);
  EXPECT_EQ(state.YData().size(), 12u);

  EXPECT_TRUE(cd::SetYData(state, 0, -1, 0));
  EXPECT_TRUE(state.YData().empty());
  EXPECT_EQ(cd::YData(state, 1, 2), 999.9f);

  for (auto [s, p] : {std::pair{-1, 0}, {3, 0}, {0, 4}, {0, -2}, {0, -1}}) {
    EXPECT_FALSE(cd::SetYData(state, s, p, 1.0f)) << s << "," << p;
    EXPECT_FALSE(cd::SetXDataII(state, s, p, 1.0)) << s << "," << p;
  }
}

TEST(ChartData, AppendDropsTheFirstPointsOfEverySeriesInBothDataOrders) {
  NewChart chart;
  ChartState& state = chart.state;
  for (int bySubset : {0, 1}) {
    state.setSubsetByPoint(bySubset);
    state.setSubsets(2);
    state.setPoints(5);
    cd::SetYData(state, 0, -1, 0);
    for (int s = 0; s < 2; ++s)
      for (int p = 0; p < 5; ++p) cd::SetYData(state, s, p, static_cast<float>(10 * s + p));
    ASSERT_TRUE(cd::Append(state, kAppendYData, {100, 101, 200, 201}));
    EXPECT_EQ(SeriesY(state, 0), (std::vector<float>{2, 3, 4, 100, 101})) << bySubset;
    EXPECT_EQ(SeriesY(state, 1), (std::vector<float>{12, 13, 14, 200, 201})) << bySubset;

    // More values than the series holds: only the last ones fit.
    ASSERT_TRUE(cd::Append(state, kAppendYData, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(SeriesY(state, 0), (std::vector<float>{2, 3, 4, 5, 6})) << bySubset;
    EXPECT_EQ(SeriesY(state, 1), (std::vector<float>{8, 9, 10, 11, 12})) << bySubset;
  }
  state.setSubsets(2);
  state.setPoints(3);
  state.XDataII().clear();
  ASSERT_TRUE(cd::Append(state, kAppendXDataII, {7, 8}));
  EXPECT_EQ(cd::XDataII(state, 0, 2), 7.0);
  EXPECT_EQ(cd::XDataII(state, 1, 2), 8.0);
  EXPECT_EQ(cd::XDataII(state, 0, 0), 0.0);

  EXPECT_FALSE(cd::Append(state, kAppendYData, {1, 2, 3}));  // not n per series
  EXPECT_FALSE(cd::Append(state, kAppendYData, {}));
  EXPECT_FALSE(cd::Append(state, 1234, {1, 2}));
}

// A null value, a point without X and a value that is not a number each end a run and are not
// drawn; a series that ends inside a run closes it.
TEST(ChartData, NullValuesMissingXAndNotANumberSplitASeriesIntoRuns) {
  const float kNull = 999.9f, kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> y;
    int xWritten;  // XDataII values written from point 0
    std::vector<int> runEnds;
  };
  const Case cases[] = {
      {"all drawn", {1, 2, 3, 4}, 4, {4}},
      {"null in the middle", {1, kNull, 3, 4}, 4, {1, 3}},
      {"null first and last", {kNull, 2, 3, kNull}, 4, {2}},
      {"not a number", {1, 2, kNaN, 4}, 4, {2, 3}},
      {"X missing at the end", {1, 2, 3, 4}, 2, {2}},
      {"nothing drawable", {kNull, kNull, kNull, kNull}, 4, {}},
  };
  for (const Case& c : cases) {
    NewChart chart;
    ChartState& state = chart.state;
    state.setSubsets(1);
    state.setPoints(4);
    state.setNullDataValueY(kNull);
    state.setUsingXDataII(1);
    for (int p = 0; p < 4; ++p) cd::SetYData(state, 0, p, c.y[static_cast<size_t>(p)]);
    state.XDataII().clear();
    for (int p = 0; p < c.xWritten; ++p) state.XDataII().push_back(10.0 + p);
    const cd::SubsetRuns runs = cd::DrawnRuns(state, 0);
    EXPECT_EQ(runs.runEnds, c.runEnds) << c.name;
    ASSERT_EQ(runs.points.size(), c.runEnds.empty() ? 0 : c.runEnds.back()) << c.name;
    for (const QPointF& pt : runs.points) EXPECT_TRUE(std::isfinite(pt.y()) && pt.y() != kNull) << c.name;
  }
}
