// The chart component: what it draws, zoom, the cursor prompt, its customization and print
// dialogs, and charts damaged by a bad file. Its data alone: ChartDataTest.cpp.
#include <gtest/gtest.h>
#include <qwt_clipper.h>
#include <qwt_legend.h>
#include <qwt_legend_label.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "ChartFixture.h"
#include "ChartPrintDialog.h"
#include "CustomizeDialog.h"
#include "DateTime.h"
#include "GraphFile.h"
#include "NumberFormat.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "StoredPlainText.h"
#include "StoredRichText.h"
#include "SubsetCurve.h"
#include "TestHome.h"

namespace {
const TDateTime kT0 = EncodeDateTime(2024, 5, 6, 10, 0, 0);
TDateTime At(double seconds) { return kT0 + seconds / 86400.0; }

class ChartTest : public ::testing::Test, protected WithTestApp {
 protected:
  ChartTest() {
    chart.resize(700, 400);
    chart.show();
  }

  // The program's set-up: 3 series, the null value, a date/time axis from kT0, Y from -10 to 50.
  void Configure(int points, double xSeconds = 200) {
    ConfigureChart(settings, chart, 3, points, kT0, At(xSeconds), -10, 50);
  }
  void Put(int point, double seconds, float rh, float t, float td) {
    const float y[3] = {rh, t, td};
    for (int s = 0; s < 3; ++s) {
      ASSERT_TRUE(chart.SetXDataII(s, point, At(seconds)));
      ASSERT_TRUE(chart.SetYData(s, point, y[s]));
    }
  }

  TempProgramFolder folder;
  TAppSettings settings;
  PESGraph chart;
};
}  // namespace

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(ChartTest, DrawsItsThreeCurvesTheGapAtANullValueAndTheCursorLine) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, p == 50 ? 999.9f : 42.5f, 22.5f, 2.5f);
  chart.SetVertLineAnnotation(0, At(50));
  chart.SetVertLineAnnotationType(0, ltThinSolid);
  chart.SetVertLineAnnotationText(0, QStringLiteral("10:00:50 T:40.0"));
  RedrawChart(chart);
  const QImage image = Picture(chart);

  auto band = [&](double fromSeconds, double toSeconds, double y) {
    const QPoint a = PixelOf(chart, At(fromSeconds), y), b = PixelOf(chart, At(toSeconds), y);
    return QRect(QPoint(a.x(), a.y() - 3), QPoint(b.x(), b.y() + 3));
  };
  EXPECT_GT(CountTinted(image, band(10, 80, 42.5), Qt::black), 60);
  EXPECT_GT(CountTinted(image, band(10, 180, 22.5), QColor(255, 0, 0)), 60);
  EXPECT_GT(CountTinted(image, band(10, 180, 2.5), QColor(255, 255, 0)), 60);
  // %RH is missing at 100 s: no line from 98 s to 102 s, but the curve goes on after it.
  EXPECT_EQ(CountTinted(image, band(98.5, 101.5, 42.5), Qt::black), 0);
  EXPECT_GT(CountTinted(image, band(110, 180, 42.5), Qt::black), 60);
  // Nor is the null value drawn as a reading: nothing rises towards it.
  EXPECT_EQ(CountTinted(image, QRect(PixelOf(chart, At(96), 49), PixelOf(chart, At(104), 46)), Qt::black), 0);

  const QPoint top = PixelOf(chart, At(50), 50), bottom = PixelOf(chart, At(50), -10);
  EXPECT_GT(CountTinted(image, QRect(QPoint(top.x() - 1, top.y()), QPoint(top.x() + 1, bottom.y())),
                        QColor(0, 0, 255)),
            (bottom.y() - top.y()) / 2);
}

// Thinned or drawn in full, a curve shows the very same pixels. Each case places the points of one
// series by pixel: `px` is an X on the graph area in canvas pixels (a column is [n, n + 1)), `y` a
// value on the scale of 0 to 100; kGap leaves a point undrawn.
TEST_F(ChartTest, ThinnedCurvesDrawThePixelsOfTheFullCurves) {
  constexpr float kGap = 999.9f;
  struct Point {
    double px;
    float y;
  };
  using Points = std::vector<Point>;
  // A random walk of `n` points over the graph area's width, turned back at `low` and `high`.
  auto walk = [](int n, double left, double width, float step, float low, float high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> move(-step, step);
    Points points;
    float y = (low + high) / 2;
    for (int i = 0; i < n; ++i) {
      y += move(random);
      if (y < low) y = 2 * low - y;
      if (y > high) y = 2 * high - y;
      points.push_back({left + width * i / n, y});
    }
    return points;
  };
  // Runs of 1 to 5 points, each in a pixel column of its own, between gaps.
  auto shortRuns = [](double left, double) {
    const double dx[5] = {0.05, 0.95, 0.3, 0.7, 0.5};
    const float y[5] = {20, 80, 35, 65, 50};
    Points points;
    for (int k = 1; k <= 5; ++k) {
      const double column = std::floor(left) + 30 * k;
      for (int i = 0; i < k; ++i) points.push_back({column + dx[i], y[(i + k) % 5]});
      points.push_back({column + 2, kGap});
    }
    return points;
  };
  auto fromFunction = [](int n, std::function<float(int)> y) {
    return [n, y](double left, double width) {
      Points points;
      for (int i = 0; i < n; ++i) points.push_back({left + width * i / n, y(i)});
      return points;
    };
  };
  auto noise = [](int p) { return static_cast<float>(50 + 25 * std::sin(p / 400.0) + (p * 7919 % 13) - 6); };
  struct Case {
    const char* name;
    std::function<Points(double left, double width)> points;
    int lineType = ltThinSolid;
    int method = sgLine;
    QRectF zoom = QRectF();  // px from, y from, px width, y height; none when null
  } cases[] = {
      {"four points in one pixel column",
       [](double left, double) {
         const double c = std::floor(left) + 100;
         return Points{{c + 0.1, 10}, {c + 0.9, 60}, {c + 0.2, 90}, {c + 0.8, 40}};
       }},
      {"runs of one to five points in one column between gaps", shortRuns},
      {"a steep line leaving the graph area within one column",
       [](double left, double) {
         const double c = std::floor(left) + 100;
         return Points{{c - 0.5, 50},  {c + 0.1, 50}, {c + 0.3, 300}, {c + 0.5, 60},
                       {c + 0.7, 105}, {c + 0.9, 70}, {c + 1.5, 70}};
       }},
      {"steep edges beyond both ends of the range",
       fromFunction(4000, [](int p) { return (p / 37) % 2 ? 140.0f - p % 5 : -40.0f + p % 7; })},
      {"random walk of 16,000 points", [&](double l, double w) { return walk(16000, l, w, 2, 5, 95, 1); }},
      {"random walk above and below the range",
       [&](double l, double w) { return walk(16000, l, w, 6, -80, 180, 2); }},
      {"random walk zoomed in", [&](double l, double w) { return walk(16000, l, w, 4, -20, 120, 3); },
       ltThinSolid, sgLine, QRectF(100, 30, 40, 40)},
      {"random walk with gaps",
       [&](double l, double w) {
         Points points = walk(16000, l, w, 3, 0, 100, 4);
         for (int p = 0; p < 16000; ++p)
           if (p % 50 == 0 || (p / 700) % 5 == 3) points[static_cast<size_t>(p)].y = kGap;
         return points;
       }},
      {"noise", fromFunction(16000, noise)},
      {"lone spikes",
       fromFunction(16000, [](int p) { return p % 97 == 0   ? 145.0f
                                              : p % 89 == 0 ? -45.0f
                                                            : 50.0f; })},
      {"a wave beyond the range",
       fromFunction(16000, [](int p) { return static_cast<float>(50 + 90 * std::sin(p / 150.0)); })},
      {"dashed, beyond the range", [&](double l, double w) { return walk(3000, l, w, 8, -60, 160, 5); },
       ltDash},
      {"thick, beyond the range", [&](double l, double w) { return walk(3000, l, w, 8, -60, 160, 6); },
       ltThickSolid},
      // Wide lines are drawn a few pixel columns at a time: lines across the edges of the graph
      // area and of those columns, back and forth over them, and some hundred apart.
      {"medium, 16,000 points across the edges",
       [&](double l, double w) { return walk(16000, l, w, 3, -40, 140, 7); }, ltMediumSolid},
      {"thick, 16,000 points across the edges",
       [&](double l, double w) { return walk(16000, l, w, 3, -40, 140, 8); }, ltThickSolid},
      {"thick, with gaps",
       [&](double l, double w) {
         Points points = walk(16000, l, w, 3, -20, 120, 9);
         for (int p = 0; p < 16000; ++p)
           if (p % 300 == 0 || (p / 900) % 4 == 2) points[static_cast<size_t>(p)].y = kGap;
         return points;
       },
       ltThickSolid},
      {"thick, back and forth across the graph",
       [](double left, double width) {
         Points points;
         for (int i = 0; i < 6000; ++i)
           points.push_back({left + width * (0.5 + 0.55 * std::sin(i / 97.0)),
                             static_cast<float>(50 + 70 * std::sin(i / 13.0) + (i * 7919 % 11))});
         return points;
       },
       ltThickSolid},
      {"medium, long steep lines",
       fromFunction(600, [](int p) { return p % 2 ? 130.0f - p % 7 : -30.0f + p % 5; }), ltMediumSolid},
      {"medium, a few long lines", fromFunction(12, [](int p) { return p % 3 ? 20.0f + 7 * p : 110.0f; }),
       ltMediumSolid},
      {"thick, zoomed in", [&](double l, double w) { return walk(16000, l, w, 4, -20, 120, 10); },
       ltThickSolid, sgLine, QRectF(100, 30, 40, 40)},
      {"dashed, 16,000 points across the edges",
       [&](double l, double w) { return walk(16000, l, w, 3, -40, 140, 11); }, ltDash},
      {"dotted, 16,000 points across the edges",
       [&](double l, double w) { return walk(16000, l, w, 3, -40, 140, 12); }, ltDot},
      {"a spline through sparse points beyond the range",
       fromFunction(40, [](int p) { return p % 3 ? 20.0f + 3 * p : 130.0f; }), ltThinSolid, sgSpline},
  };

  chart.resize(400, 300);
  auto curves = [&] { return chart.Plot()->itemList(QwtPlotItem::Rtti_PlotCurve); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Laid out once without points, for the graph area's pixels.
    ConfigureChart(settings, chart, 1, 16000, kT0, At(200), 0, 100);
    chart.State().setPlottingMethod(0, c.method);
    chart.SetSubsetLineTypes(0, c.lineType);
    RedrawChart(chart);
    QwtPlot* plot = chart.Plot();
    // QwtPlot's own invTransform takes whole pixels.
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    auto chartX = [&](double px) { return chart.ChartX(xMap.invTransform(px)); };
    const double left = xMap.p1(), right = xMap.p2();
    const Points points = c.points(left, right - left);
    ASSERT_LE(points.size(), 16000u);
    for (size_t p = 0; p < points.size(); ++p) {
      ASSERT_TRUE(chart.SetXDataII(0, static_cast<int>(p), chartX(points[p].px)));
      ASSERT_TRUE(chart.SetYData(0, static_cast<int>(p), points[p].y));
    }
    RedrawChart(chart);
    if (!c.zoom.isNull())
      chart.ZoomIn(QRectF(QPointF(chartX(c.zoom.left()), c.zoom.top()),
                          QPointF(chartX(c.zoom.right()), c.zoom.bottom())));

    auto picture = [&](bool thinned) {
      for (QwtPlotItem* item : curves()) static_cast<SubsetCurve*>(item)->SetThinned(thinned);
      return Picture(chart);
    };
    const QImage thinned = picture(true), full = picture(false);
    for (QwtPlotItem* item : curves()) item->setVisible(false);
    const QImage none = Picture(chart);
    for (QwtPlotItem* item : curves()) item->setVisible(true);
    auto differing = [](const QImage& a, const QImage& b) {
      int n = 0;
      for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += ra[x] != rb[x];
      }
      return n;
    };
    ASSERT_EQ(thinned.size(), full.size());
    EXPECT_EQ(differing(thinned, full), 0);
    // And where only a part of the graph area is painted again.
    auto part = [&](bool thinned) {
      for (QwtPlotItem* item : curves()) static_cast<SubsetCurve*>(item)->SetThinned(thinned);
      QImage image(chart.size(), QImage::Format_RGB32);
      image.fill(Qt::white);
      chart.render(&image, QPoint(),
                   QRegion(chart.width() / 3, chart.height() / 4, chart.width() / 3, chart.height() / 2));
      return image;
    };
    EXPECT_EQ(differing(part(true), part(false)), 0);
    // And the case draws something to compare.
    EXPECT_GT(differing(full, none), 0);
  }
}

// A chart asks a window for the room a chart with the default look takes, in its own margins,
// from the moment it is made to when it shows its data: what it shows does not move a window's
// split, nor does a window smaller than a data-laden chart grow to fit it.
TEST_F(ChartTest, AsksForTheRoomOfADefaultChartWhateverItShows) {
  PESGraph fresh;
  EXPECT_EQ(fresh.sizeHint(), QSize(258, 248));
  EXPECT_EQ(fresh.minimumSizeHint(), QSize(258, 248));
  // The program's set-up narrows the right margin.
  ConfigureChart(settings, fresh, 3, 100, kT0, At(3600), -10, 50);
  EXPECT_EQ(fresh.sizeHint(), QSize(256, 248));
  EXPECT_EQ(fresh.minimumSizeHint(), QSize(256, 248));
  for (int p = 0; p < 100; ++p) {
    ASSERT_TRUE(fresh.SetXDataII(0, p, At(36.0 * p)));
    ASSERT_TRUE(fresh.SetYData(0, p, 20.0f + p % 7));
  }
  fresh.SetMainTitle(QStringLiteral("A title that is wider than the chart's least width"));
  RedrawChart(fresh);
  fresh.show();
  EXPECT_EQ(fresh.sizeHint(), QSize(256, 248));
  EXPECT_EQ(fresh.minimumSizeHint(), QSize(256, 248));
  // Zoomed in, the scroll bars it shows are added.
  fresh.ZoomIn(QRectF(QPointF(At(600), 10), QPointF(At(1200), 30)));
  QScrollBar* vertical = fresh.findChild<QScrollBar*>(QStringLiteral("VertZoomScroll"));
  QScrollBar* horizontal = fresh.findChild<QScrollBar*>(QStringLiteral("HorzZoomScroll"));
  ASSERT_TRUE(vertical && horizontal && vertical->isVisible() && horizontal->isVisible());
  EXPECT_EQ(fresh.minimumSizeHint(),
            QSize(256 + vertical->sizeHint().width(), 248 + horizontal->sizeHint().height()));
}

// The clipped run is the polygon the clipper makes of the whole run: runs that leave the clip
// rectangle over each edge and corner, run along them, lie on them, or hold points that are no
// numbers or infinite.
TEST(ClippedRun, IsTheClippersPolygonOfTheWholeRun) {
  const QRectF clip(10, 20, 300, 200);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> anywhere(-100, 400);
  std::uniform_int_distribution<int> pick(0, 9);
  // Coordinates that lie on an edge, or beyond every edge, come up often.
  auto coordinate = [&](double low, double high) {
    switch (pick(random)) {
      case 0:
        return low;
      case 1:
        return high;
      case 2:
        return pick(random) < 5 ? -1e300 : 1e300;
      default:
        return anywhere(random);
    }
  };
  auto polygon = [](std::initializer_list<QPointF> points) { return QPolygonF(QVector<QPointF>(points)); };
  std::vector<QPolygonF> runs = {
      polygon({}),
      polygon({{-5, 50}}),
      polygon({{-5, 50}, {-6, 60}}),
      polygon({{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}}),
      polygon({{10, 20}, {310, 20}, {310, 220}, {10, 220}}),
      polygon({{50, 50}, {nan, 60}, {60, 70}, {inf, 80}, {-inf, -inf}, {70, 90}}),
  };

  for (int r = 0; r < 3000; ++r) {
    QPolygonF run;
    const int n = 2 + pick(random) * pick(random);
    // Wandering about the rectangle, in steps that often stay beyond one edge.
    QPointF p(coordinate(clip.left(), clip.right()), coordinate(clip.top(), clip.bottom()));
    for (int i = 0; i < n; ++i) {
      if (pick(random) < 3)
        p = QPointF(coordinate(clip.left(), clip.right()), coordinate(clip.top(), clip.bottom()));
      else
        p += QPointF(anywhere(random) / 10 - 15, anywhere(random) / 10 - 15);
      run.append(p);
    }
    runs.push_back(run);
  }
  // Bit for bit: the same sums on the same points give the same results, not-a-number and all.
  auto same = [](const QPolygonF& a, const QPolygonF& b) {
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), sizeof(QPointF) * static_cast<size_t>(a.size())) == 0;
  };
  for (size_t r = 0; r < runs.size(); ++r)
    ASSERT_TRUE(same(ClippedRun(runs[r], clip), QwtClipper::clipPolygonF(clip, runs[r], false)))
        << "run " << r;
}

// A chart with curves shows the legend of its series, also when its curves came after a time with
// none: the set-up empties the Y data, and so does Clear.
TEST_F(ChartTest, TheLegendNamesTheSeriesWheneverTheChartHasCurves) {
  QwtLegend* legend = chart.findChild<QwtLegend*>();
  ASSERT_NE(legend, nullptr);
  auto shown = [&] {
    QCoreApplication::processEvents();  // the layout requests the program's event loop would run
    QStringList labels;
    if (!legend->isVisible() || legend->height() <= 0) return labels;
    for (QwtLegendLabel* label : legend->findChildren<QwtLegendLabel*>())
      if (label->isVisible() && label->width() > 0) labels << label->text().text();
    return labels;
  };
  const QStringList series{"%RH", "Temperature", "td"};

  Configure(100);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the set-up" : "after the Y data were emptied");
    Put(0, 0, 45.0f, 22.0f, 10.0f);
    RedrawChart(chart);
    EXPECT_EQ(shown(), series);
    Put(1, 2, 46.0f, 22.5f, 10.5f);
    RedrawChart(chart);
    EXPECT_EQ(shown(), series);
    // The legend takes its own room below the graph area.
    EXPECT_GE(legend->geometry().top(), chart.Plot()->canvas()->geometry().bottom());

    // As Clear does: the Y data emptied and the time window starting anew, which lays the chart
    // out again while it has no curves.
    for (int s = 0; s < 3; ++s) chart.SetYData(s, -1, 0);
    chart.SetManualMinX(At(100));
    chart.SetManualMaxX(At(400));
    RedrawChart(chart);
    EXPECT_TRUE(shown().isEmpty());
  }
}

TEST_F(ChartTest, DamagedCountsAndRangesNeitherCrashNorTakeMemory) {
  using kv527::chartstate::ChartState;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(ChartState&)> damage;
  } cases[] = {
      {"huge counts",
       [](ChartState& s) {
         s.setSubsets(INT_MAX);
         s.setPoints(INT_MAX);
       }},
      {"negative counts",
       [](ChartState& s) {
         s.setSubsets(-3);
         s.setPoints(-1);
       }},
      {"more data than points", [](ChartState& s) { s.YData().assign(100000, 1.0f); }},
      {"X data shorter than Y", [](ChartState& s) { s.XDataII().resize(7); }},
      {"no ranges",
       [nan](ChartState& s) {
         s.setManualMinX(nan);
         s.setManualMaxY(0, nan);
       }},
      {"empty ranges",
       [](ChartState& s) {
         s.setManualMaxX(s.ManualMinX());
         s.setManualMinY(0, 5);
         s.setManualMaxY(0, 5);
       }},
      {"zoom without a range",
       [nan](ChartState& s) {
         s.setZoomMode(1);
         s.setZoomMinX(nan);
         s.setZoomMaxY(0, INFINITY);
       }},
      {"annotations without colours", [](ChartState& s) { s.VertLineAnnotation().assign(50000, 45366.5); }},
      {"absurd sizes",
       [](ChartState& s) {
         s.setFloat(KV527_ATTR(FontSizeGlobalCntl), 0, 1e30f);
         s.setLineAnnotationTextSize(INT_MIN);
         s.setImageAdjustRight(INT_MAX);
       }},
  };
  for (const Case& c : cases) {
    Configure(50);
    for (int p = 0; p < 50; ++p) Put(p, 2.0 * p, 40, 20, 0);
    c.damage(chart.State());
    RedrawChart(chart);
    EXPECT_FALSE(Picture(chart).isNull()) << c.name;
    chart.SetYData(2, 10, 1.0f);  // writing into a damaged chart is refused or lands in place
  }
  // A chart asking for more values than any data set could hold gets none.
  chart.SetSubsets(1 << 20);
  chart.SetPoints(1 << 20);
  chart.SetYData(0, -1, 0);
  EXPECT_FALSE(chart.SetYData(5, 5, 1.0f));
  EXPECT_TRUE(chart.State().YData().empty());
}

// ---- Zoom, click, cursor prompt ------------------------------------------------------------------------

namespace {
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Drag(PESGraph& chart, QPoint from, QPoint to) {
  QWidget* canvas = chart.Plot()->canvas();
  from = canvas->mapFrom(&chart, from);
  to = canvas->mapFrom(&chart, to);
  Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
QwtInterval Shown(PESGraph& chart, int axis) { return chart.Plot()->axisInterval(axis).normalized(); }
}  // namespace

TEST_F(ChartTest, DraggingZoomsAsTheChartAllowsAndUndoShowsTheWholeChartAgain) {
  struct Case {
    int allow;
    bool zoomsX, zoomsY;
  } cases[] = {{sgHorzPlusVertZooming, true, true},
               {sgHorzZooming, true, false},
               {sgVertZooming, false, true},
               {sgNoZooming, false, false}};
  for (const Case& c : cases) {
    Configure(100);
    for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
    chart.State().setAllowZooming(c.allow);
    RedrawChart(chart);
    const QwtInterval x0 = Shown(chart, QwtPlot::xBottom), y0 = Shown(chart, QwtPlot::yLeft);
    QSignalSpy zoomed(&chart, &PESGraph::OnZoomIn);
    QSignalSpy clicked(&chart, &PESGraph::OnClick);

    Drag(chart, PixelOf(chart, At(50), 30), PixelOf(chart, At(100), 10));
    EXPECT_EQ(zoomed.count(), c.allow == sgNoZooming ? 0 : 1) << c.allow;
    const QwtInterval x1 = Shown(chart, QwtPlot::xBottom), y1 = Shown(chart, QwtPlot::yLeft);
    EXPECT_EQ(x1.width() < x0.width() / 2, c.zoomsX) << c.allow;
    EXPECT_EQ(y1.width() < y0.width() / 2, c.zoomsY) << c.allow;
    if (c.zoomsX) {
      EXPECT_NEAR(chart.ChartX(x1.minValue()), At(50), 1.0 / 86400);
    }
    if (c.zoomsY) {
      EXPECT_NEAR(y1.maxValue(), 30, 0.5);
    }

    // The sampling's redraws keep the zoom. One undo shows the whole chart again, however deep the
    // zoom went: the main window's Undo Zoom is disabled after one click, so a zoom left over
    // would stay for good.
    Drag(chart, PixelOf(chart, At(60), 25), PixelOf(chart, At(70), 15));
    const QwtInterval x2 = Shown(chart, QwtPlot::xBottom);
    RedrawChart(chart);
    EXPECT_EQ(Shown(chart, QwtPlot::xBottom), x2) << c.allow;
    chart.PEactions(sgUndoZoom);
    EXPECT_EQ(Shown(chart, QwtPlot::xBottom), x0) << c.allow;
    EXPECT_EQ(Shown(chart, QwtPlot::yLeft), y0) << c.allow;
    EXPECT_FALSE(chart.Zoomed());
    // Without zooming a drag is only a click.
    EXPECT_EQ(clicked.count(), c.allow == sgNoZooming ? 2 : 0);
  }
}

TEST_F(ChartTest, WhileZoomedTheScrollBarsMoveTheViewOverTheWholeChart) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
  auto* horz = Child<QScrollBar>(&chart, "HorzZoomScroll");
  auto* vert = Child<QScrollBar>(&chart, "VertZoomScroll");
  RedrawChart(chart);
  EXPECT_FALSE(horz->isVisible());
  EXPECT_FALSE(vert->isVisible());

  chart.ZoomIn(QRectF(QPointF(At(50), 0), QPointF(At(100), 20)));
  ASSERT_TRUE(horz->isVisible());
  ASSERT_TRUE(vert->isVisible());
  const QwtInterval x = Shown(chart, QwtPlot::xBottom), y = Shown(chart, QwtPlot::yLeft);
  horz->setValue(horz->maximum());
  const QwtInterval moved = Shown(chart, QwtPlot::xBottom);
  EXPECT_NEAR(moved.width(), x.width(), 1.0);
  EXPECT_NEAR(chart.ChartX(moved.maxValue()), At(200), 1.0 / 86400);
  vert->setValue(vert->minimum());  // the top of the scale
  EXPECT_NEAR(Shown(chart, QwtPlot::yLeft).maxValue(), 50, 0.5);
  EXPECT_NEAR(Shown(chart, QwtPlot::yLeft).width(), y.width(), 0.01);

  // The scrolled view is the zoom that Undo Zoom takes back.
  chart.PEactions(sgUndoZoom);
  EXPECT_FALSE(horz->isVisible());
  chart.State().setScrollingHorzZoom(0);
  chart.ZoomIn(QRectF(QPointF(At(50), 0), QPointF(At(100), 20)));
  EXPECT_FALSE(horz->isVisible());
  EXPECT_TRUE(vert->isVisible());
}

TEST_F(ChartTest, AClickWithoutDraggingIsAClickAndNoZoom) {
  Configure(10);
  QSignalSpy zoomed(&chart, &PESGraph::OnZoomIn);
  QSignalSpy clicked(&chart, &PESGraph::OnClick);
  const QPoint p = PixelOf(chart, At(100), 20);
  Drag(chart, p, p + QPoint(2, 1));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(zoomed.count(), 0);
  EXPECT_FALSE(chart.Zoomed());
}

TEST_F(ChartTest, TheCursorPromptShowsTheValuesUnderTheMouse) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40.25f, 20, 0);
  chart.State().at<int32_t>(KV527_ATTR(DataPrecision)) = sgTwoDecimals;
  const QPointF mouse(chart.PlotX(At(61.5)), 41.0);

  chart.State().setCursorPromptTracking(0);
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), QString());

  chart.State().setCursorPromptTracking(1);
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), FormatShortDate(At(61.5)) + " " + FormatLongTime(At(61.5)) + "  " +
                                           FloatToStrF(41.0, ffFixed, 15, 2));
  // With the mouse in control, the nearest point of a series: %RH's at 62 s.
  chart.State().at<int32_t>(KV527_ATTR(MouseCursorControl)) = 1;
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), "%RH: " + FloatToStrF(40.25, ffFixed, 15, 2) + "  " +
                                           FormatShortDate(At(62)) + " " + FormatLongTime(At(62)));
}

// ---- Dialogs -----------------------------------------------------------------------------------------

TEST_F(ChartTest, CustomizationOkTakesTheEditsAndCancelLeavesTheChart) {
  Configure(10);
  QSignalSpy closed(&chart, &PESGraph::OnCustomizeDlg);

  bool hasSubsetsPage = true, hasAxisPage = true;
  // Title, plotting method and quick style edited, then the dialog ended with `button`.
  auto editThenClick = [&](const char* button) {
    WhenModalOpens([&, button](QWidget* w) {
      hasSubsetsPage = Child<QWidget>(w, "SubsetsPage") != nullptr;
      hasAxisPage = Child<QWidget>(w, "AxisPage") != nullptr;
      Child<QLineEdit>(w, "edtMainTitle")->setText(QStringLiteral("Cellar"));
      Child<QComboBox>(w, "cmbPlottingMethod")->setCurrentIndex(0);
      Child<QComboBox>(w, "cmbQuickStyle")->setCurrentIndex(sgDarkLine);
      Child<QPushButton>(w, button)->click();
    });
  };
  editThenClick("BitBtnCancel");
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.GetDialogResult(), 0);
  EXPECT_EQ(chart.MainTitle(), QString());
  EXPECT_EQ(chart.State().PlottingMethod(0), sgSpline);
  EXPECT_EQ(closed.count(), 1);

  editThenClick("BitBtnOK");
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.GetDialogResult(), 1);
  EXPECT_EQ(chart.MainTitle(), QStringLiteral("Cellar"));
  EXPECT_EQ(chart.State().PlottingMethod(0), sgLine);
  EXPECT_EQ(chart.State().QuickStyle(), sgDarkLine);
  EXPECT_EQ(static_cast<uint32_t>(chart.State().at<int32_t>(KV527_ATTR(GraphBackColor))),
            PEargb(255, 0, 0, 0));
  EXPECT_EQ(closed.count(), 2);
  // The set-up switched the series and axis pages off.
  EXPECT_FALSE(hasSubsetsPage);
  EXPECT_FALSE(hasAxisPage);
}

TEST_F(ChartTest, TheSeriesAndAxisPagesEditTheChartWhereItAllowsThem) {
  Configure(10);
  chart.State().setAllowSubsetsPage(1);
  chart.State().setAllowAxisPage(1);
  WhenModalOpens([](QWidget* w) {
    auto* dialog = static_cast<TCustomizeDialog*>(w);
    ASSERT_EQ(dialog->edtSubsetLabel.size(), 3u);
    dialog->edtSubsetLabel[1]->setText(QStringLiteral("T"));
    dialog->cmbSubsetLineType[1]->setCurrentIndex(ltDash);
    dialog->edtMinY->setValue(0);
    dialog->edtMaxY->setValue(100);
    dialog->BitBtnOK->click();
  });
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.SubsetLabel(1), QStringLiteral("T"));
  EXPECT_EQ(chart.State().SubsetLineTypes()[1], static_cast<uint32_t>(ltDash));
  EXPECT_EQ(chart.State().SubsetColors()[1], PEargb(255, 255, 0, 0));
  EXPECT_EQ(chart.ManualMinY(), 0.0);
  EXPECT_EQ(chart.ManualMaxY(), 100.0);
}

TEST_F(ChartTest, PrintingToAPdfFileGivesOnePageWithTheChart) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
  RedrawChart(chart);
  // The print dialog set to a PDF file, then ended with `button`.
  auto printToFile = [this](const QString& pdf, const char* button) {
    WhenModalOpens([pdf, button](QWidget* w) {
      auto* dialog = static_cast<TChartPrintDialog*>(w);
      dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
      dialog->edtFileName->setText(pdf);
      Child<QPushButton>(w, button)->click();
    });
    chart.PEactions(sgPrintDialog);
  };
  const QString pdf = folder.Path(QStringLiteral("chart.pdf"));
  printToFile(pdf, "BitBtnOK");

  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>>") +
                bytes.count("/Type /Page "),
            1);
  // The page carries the chart's texts (fonts are embedded as subsets, so look for the drawing's
  // size instead: a blank page is a few hundred bytes).
  EXPECT_GT(bytes.size(), 10000);

  // The next print offers that file, and replaces it only when the user says so: "No" goes back
  // to the dialog (whose Cancel then prints nothing), "Yes" prints.
  file.close();
  WriteBytes(pdf, "kept");
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    QString offered, question;
    WhenModalOpens([&, answer](QWidget* w) {
      auto* dialog = static_cast<TChartPrintDialog*>(w);
      offered = dialog->edtFileName->text();
      dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
      WhenModalOpens([&, answer](QWidget* box) {
        question = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(answer)->click();
      });
      dialog->BitBtnOK->click();
      if (dialog->isVisible()) dialog->BitBtnCancel->click();
    });
    chart.PEactions(sgPrintDialog);
    EXPECT_EQ(offered, pdf);
    EXPECT_EQ(question, QStringLiteral("chart.pdf already exists.\nDo you want to replace it?"));
    EXPECT_EQ(ReadBytes(pdf).startsWith("%PDF"), answer == QMessageBox::Yes);
  }

  // Cancel prints nothing.
  QFile::remove(pdf);
  printToFile(pdf, "BitBtnCancel");
  EXPECT_FALSE(QFile::exists(pdf));

  // A file that cannot be written is an error, not a print that seems to have worked, and the
  // user learns why, as from a save.
  const QString nowhere = folder.Path(QStringLiteral("no/such/folder/chart.pdf"));
  RecordedBoxes boxes;
  Guarded([&] { printToFile(nowhere, "BitBtnOK"); });
  EXPECT_EQ(boxes.Errors, QStringList{"Cannot print to " + nowhere + ". No such file or directory"});

  const QString readOnly = folder.Path(QStringLiteral("read-only.pdf"));
  WriteBytes(readOnly, "kept");
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
  boxes.Errors.clear();
  WhenModalOpens([&](QWidget* w) {
    auto* dialog = static_cast<TChartPrintDialog*>(w);
    dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
    dialog->edtFileName->setText(readOnly);
    WhenModalOpens([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
    dialog->BitBtnOK->click();
  });
  Guarded([&] { chart.PEactions(sgPrintDialog); });
  EXPECT_EQ(boxes.Errors, QStringList{"Cannot print to " + readOnly + ". Access denied"});
  EXPECT_EQ(ReadBytes(readOnly), QByteArray("kept"));
}

// Browse chooses the file as every print to a file does: a name typed without an extension under
// the type "PDF files" is a .pdf file.
TEST_F(ChartTest, BrowseGivesATypedNameThePdfExtension) {
  Configure(10);
  RedrawChart(chart);
  QString type, chosen;
  WhenModalOpens([&](QWidget* w) {
    auto* dialog = static_cast<TChartPrintDialog*>(w);
    dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
    // The dialog starts where the name in the print dialog is.
    dialog->edtFileName->setText(folder.Path(QStringLiteral("other.pdf")));
    WhenModalOpens([&](QWidget* next) {
      auto* files = qobject_cast<QFileDialog*>(next);
      ASSERT_NE(files, nullptr);
      WaitUntilListed(*files);
      type = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("cg"));
      QMetaObject::invokeMethod(files, "accept");
    });
    dialog->btnBrowse->click();
    chosen = dialog->edtFileName->text();
    dialog->BitBtnOK->click();
  });
  chart.PEactions(sgPrintDialog);
  EXPECT_EQ(type, QStringLiteral("PDF files (*.pdf)"));
  EXPECT_EQ(chosen, folder.Path(QStringLiteral("cg.pdf")));
  EXPECT_TRUE(ReadBytes(folder.Path(QStringLiteral("cg.pdf"))).startsWith("%PDF"));
  EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("cg"))));
}

namespace {
// The share of the `width` pixels from `left` in row `y` of `image` that are of the kind `is`.
double RowShare(const QImage& image, int y, int left, int width,
                const std::function<bool(const QColor&)>& is) {
  int hits = 0;
  for (int x = left; x < left + width; ++x)
    if (is(image.pixelColor(x, y))) ++hits;
  return static_cast<double>(hits) / width;
}
// Rows of `image` in the `width` columns from `left` where at least `share` of the pixels are of
// the kind `is`, grouped into runs of adjacent rows: horizontal lines and how thick each is.
std::vector<int> LineThicknesses(const QImage& image, int left, int width, double share,
                                 const std::function<bool(const QColor&)>& is) {
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y < image.height(); ++y) {
    if (RowShare(image, y, left, width, is) >= share) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}
int ThickRuns(const std::vector<int>& runs) {
  return static_cast<int>(
      std::count_if(runs.begin(), runs.end(), [](int thickness) { return thickness >= 2; }));
}
}  // namespace

TEST_F(ChartTest, ThePrintedGridAndAxisLinesScaleWithThePage) {
  Configure(10);
  RedrawChart(chart);
  // A page at 300 dots per inch, three times the screen's: the grid must not shrink to hairlines.
  QImage page(3300, 2550, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  {
    QPainter painter(&page);
    DrawChartOnPage(chart, painter, page.rect());
  }
  // Of the grey runs (the grid's lines, and the smoothed edges of texts), the grid's four inner
  // lines are each as thick as a screen pixel on this page; so is the black line of the X axis.
  const int strip = page.width() / 2 - 30;
  auto gridGrey = [](const QColor& c) {
    return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() > 170 &&
           c.red() < 195;
  };
  EXPECT_GE(ThickRuns(LineThicknesses(page, strip, 60, 0.25, gridGrey)), 4);
  auto black = [](const QColor& c) { return qGray(c.rgb()) < 40; };
  EXPECT_GE(ThickRuns(LineThicknesses(page, strip, 60, 0.9, black)), 1);

  // The X axis is the graph's lower edge: no frame line runs just above it, doubling it.
  int axis = 0;
  while (axis < page.height() && RowShare(page, axis, strip, 60, black) < 0.9) ++axis;
  ASSERT_LT(axis, page.height());
  for (int y = axis - 10; y < axis; ++y)
    EXPECT_LT(RowShare(page, y, strip, 60, [](const QColor& c) { return qGray(c.rgb()) < 230; }), 0.5) << y;
}

TEST_F(ChartTest, AChartThatNeverShowedPrintsAsItIsSetUp) {
  Configure(10);
  for (int p = 0; p < 10; ++p) Put(p, 20.0 * p, 40, 20, 5);
  RedrawChart(chart);
  const QString file = folder.Path(QStringLiteral("chart.ghf"));
  StoreGraphFile(chart, file);
  // Two charts that never show, the one built from the file by a redraw, the other left as loaded.
  auto printed = [&file](bool redrawn) {
    PESGraph unshown;
    EXPECT_TRUE(LoadGraphFile(unshown, file));
    if (redrawn) RedrawChart(unshown);
    QImage page(1100, 850, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    DrawChartOnPage(unshown, painter, page.rect());
    return page;
  };
  const QImage asLoaded = printed(false);
  EXPECT_EQ(asLoaded, printed(true));
  // And it is the chart: the three curves are on it.
  EXPECT_GT(CountTinted(asLoaded, asLoaded.rect(), QColor(255, 0, 0)), 20);
}

TEST_F(ChartTest, TheGraphAreaSpansTheAxesRangesWithTheLabelsClearOfTheBorder) {
  Configure(10);
  RedrawChart(chart);
  // The graph area ends where the axes end: no strip of it lies beyond the scales.
  const QRect area =
      chart.Plot()->canvas()->contentsRect().translated(chart.Plot()->canvas()->mapTo(&chart, QPoint(0, 0)));
  const QPoint topLeft = PixelOf(chart, kT0, 50), bottomRight = PixelOf(chart, At(200), -10);
  EXPECT_LE((topLeft - area.topLeft()).manhattanLength(), 1);
  EXPECT_LE((bottomRight - area.bottomRight()).manhattanLength(), 2);

  // At the graph window's size the last time label reaches furthest right: nothing of it (nor
  // anything else dark) in the few pixels inside the border.
  chart.resize(855, 531);
  Configure(10, 300);
  RedrawChart(chart);
  const QImage image = Picture(chart);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = image.width() - 6; x < image.width() - 1; ++x)
      if (qGray(image.pixel(x, y)) < 160) ++dark;
  EXPECT_EQ(dark, 0);
}

// A chart's title keeps its laid-out text from paint to paint: it must show as Qwt draws the same
// rich text, whatever the text, font, alignment and width, also after any of them changed.
TEST_F(ChartTest, AStoredTitleLooksAsQwtsRichTextWouldAfterEveryChange) {
  auto picture = [](const QwtText& text, const QFont& font, int width) {
    QImage image(width, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::darkBlue);
    text.draw(&painter, QRectF(3, 4, width - 6, 80));
    return image;
  };
  const QString two = QStringLiteral(
      "<span style=\"font-size:21px; font-weight:700\">Real-Time&nbsp;Graph</span><br>"
      "<span style=\"font-size:15px; font-style:italic\">second&nbsp;line</span>");
  QFont small = chart.font(), large = chart.font();
  small.setPixelSize(11);
  large.setPixelSize(17);
  struct Case {
    QString text;
    int flags;
    QFont font;
    int width;
  } cases[] = {
      {two, Qt::AlignCenter, small, 400},
      {two, Qt::AlignCenter, small, 260},  // narrower
      {QStringLiteral("<b>Title</b>"), Qt::AlignCenter, small, 260},
      {QStringLiteral("<b>Title</b>"), Qt::AlignLeft | Qt::AlignTop, large, 260},
      {QStringLiteral("<b>Title</b> that wraps at the width"), Qt::AlignCenter | Qt::TextWordWrap, large,
       120},
      {two, Qt::AlignCenter, small, 400},  // back to the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.width));
    QwtText stored(c.text, StoredRichTextFormat()), qwt(c.text, QwtText::RichText);
    stored.setRenderFlags(c.flags);
    qwt.setRenderFlags(c.flags);
    const QImage want = picture(qwt, c.font, c.width);
    EXPECT_EQ(picture(stored, c.font, c.width), want);
    // Drawn again from what it kept.
    EXPECT_EQ(picture(stored, c.font, c.width), want);
  }
}

// Tick labels, axis titles and legend entries keep their laid-out lines from paint to paint: they
// must show as Qwt draws the same plain text, placed as a scale places its labels, also after the
// text, font, colour, alignment or room changed.
TEST_F(ChartTest, AStoredLabelLooksAsQwtsPlainTextWouldAfterEveryChange) {
  QFont small = chart.font(), large = chart.font(), bold = chart.font();
  small.setPixelSize(11);
  large.setPixelSize(17);
  bold.setPixelSize(11);
  bold.setBold(true);
  const QString time = QStringLiteral("08:00:10\n06.05.2024"), later = QStringLiteral("08:00:20\n06.05.2024");
  struct Case {
    QString text;
    int flags;
    QFont font;
    QColor color;
    QSizeF room;
    QPointF at;  // a scale moves each label there, seldom to a whole pixel
  } cases[] = {
      {time, 0, small, Qt::black, {70, 30}, {10.5, 5.25}},
      {later, 0, small, Qt::black, {70, 30}, {30.25, 5.25}},  // the window moved on
      {time, 0, bold, Qt::black, {70, 30}, {10.5, 5.25}},     // a bold font, the same room
      {time, 0, large, Qt::black, {70, 30}, {10.5, 5.25}},    // a larger font
      {time, 0, bold, Qt::darkRed, {90, 40}, {10.5, 5.25}},
      {time, Qt::AlignCenter, small, Qt::darkRed, {90, 40}, {3, 7.5}},
      {time, Qt::AlignRight | Qt::AlignBottom, small, Qt::black, {90, 40}, {3, 7.5}},
      {time, Qt::AlignCenter, small, Qt::black, {90, 4}, {3, 7.5}},  // room for one line only
      {QStringLiteral("-12.5"), Qt::AlignRight | Qt::AlignVCenter, small, Qt::black, {40, 16}, {0.5, 0.5}},
      {QStringLiteral("Temperature and humidity"),
       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
       bold,
       Qt::blue,
       {200, 40},
       {2, 2}},
      {QStringLiteral("Temperature and humidity"),
       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
       bold,
       Qt::blue,
       {70, 40},
       {2, 2}},                                             // narrower: wrapped
      {time, 0, small, Qt::black, {70, 30}, {10.5, 5.25}},  // back to the first
  };
  auto picture = [](const QwtText& text, const Case& c) {
    QImage image(220, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(c.font);
    painter.setPen(c.color);
    painter.translate(c.at);
    text.draw(&painter, QRectF(QPointF(0, 0), c.room));
    return image;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.flags) + " " + std::to_string(c.room.width()));
    QwtText stored(c.text, StoredPlainTextFormat()), qwt(c.text, QwtText::PlainText);
    stored.setRenderFlags(c.flags);
    qwt.setRenderFlags(c.flags);
    // As a scale's labels are.
    stored.setLayoutAttribute(QwtText::MinimumLayout);
    qwt.setLayoutAttribute(QwtText::MinimumLayout);
    const QImage want = picture(qwt, c);
    EXPECT_EQ(picture(stored, c), want);
    EXPECT_EQ(picture(stored, c), want);
    EXPECT_EQ(stored.textSize(c.font), qwt.textSize(c.font));
  }
}
