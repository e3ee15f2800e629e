// Lists turned into graphs: the times, values and Y range the rows give, and the conversion
// through the windows, also when one of them is closed while it runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "ChartFixture.h"
#include "ListGraphing.h"
#include "ListToGraph.h"
#include "LocaleTesting.h"
#include "MonitorFixture.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UPrintProgress.h"

namespace {
constexpr double kSecond = 1.0 / 86400.0;
const TDateTime kTen = EncodeDateTime(2024, 3, 15, 10, 0, 0);

struct Row {
  const char* time;
  const char* rh;
  const char* t;
  const char* td;
};

// Rows on 15/03/2024 (an English date), from row 1 on.
QString Cell(const std::vector<Row>& rows, int col, int row) {
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const Row& r = rows[row - 1];
  switch (col) {
    case 1:
      return QStringLiteral("15/03/2024");
    case 2:
      return QLatin1String(r.time);
    case 3:
      return QLatin1String(r.rh);
    case 4:
      return QLatin1String(r.t);
    case 5:
      return QLatin1String(r.td);
    case 6:
      return QStringLiteral("C");
  }
  return QString::number(row);
}

// Ten rows a minute apart from 10:00:00: %RH 20 to 29, temperature 21 to 30, dew point overloaded.
std::vector<Row> TenRows() {
  static const char* times[] = {"10:00:00", "10:01:00", "10:02:00", "10:03:00", "10:04:00",
                                "10:05:00", "10:06:00", "10:07:00", "10:08:00", "10:09:00"};
  static const char* rh[] = {"20.0", "21.0", "22.0", "23.0", "24.0", "25.0", "26.0", "27.0", "28.0", "29.0"};
  static const char* t[] = {"21.0", "22.0", "23.0", "24.0", "25.0", "26.0", "27.0", "28.0", "29.0", "30.0"};
  std::vector<Row> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({times[i], rh[i], t[i], "OL"});
  return rows;
}

// Runs a callback at the n-th time messages are processed.
class CountingClock : public Clock {
 public:
  uint32_t GetTickCount() override { return 0; }
  TDateTime Now() override { return kTen; }
  void ProcessMessages() override {
    if (++calls == at && action) action();
  }
  void WaitForMessages(uint32_t) override { ProcessMessages(); }
  void Sleep(uint32_t) override {}
  int calls = 0;
  int at = 0;
  std::function<void()> action;
};

class ListToGraphTest : public WithTestApp, public ::testing::Test {
 protected:
  ListToGraphTest() {
    area.resize(1000, 800);
    area.show();
  }

  TfrmList* MakeList(const std::vector<Row>& rows,
                     const QString& caption = QStringLiteral("/data/readings.txt")) {
    auto* list = new TfrmList(records.OpenWindows);
    list->setWindowTitle(caption);
    list->ShowInMdiArea(area);
    list->Grid1->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < 7; ++c) list->Grid1->SetCell(c, r, Cell(rows, c, r));
    return list;
  }

  // Closes a window at once, as the user's click on its close box ends up doing.
  static void CloseNow(QWidget* frame) {
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ScopedLocale english{"en_GB"};
  TempProgramFolder folder;
  TSharedRecords records;
  RecordingGraphHost host;
  CountingClock clock;
  QWidget owner;
  QMdiArea area;
  ListToGraph command{records, clock, area, host, &owner};
  RecordedBoxes boxes;
};
}  // namespace

TEST(ListGraphing, ValueCellsGiveANullANumberOrNothing) {
  ScopedLocale english("en_GB");
  struct Case {
    const char* text;
    ListValue::Kind kind;
    float value;
  };
  const Case cases[] = {
      {"OL", ListValue::Null, 0},         {"25.4", ListValue::Number, 25.4f}, {"-5", ListValue::Number, -5},
      {"3e38", ListValue::Number, 3e38f}, {"", ListValue::Skip, 0},           {"ol", ListValue::Skip, 0},
      {"25,4", ListValue::Skip, 0},       {"1e39", ListValue::Skip, 0},       {"-1e39", ListValue::Skip, 0},
  };
  for (const Case& c : cases) {
    const ListValue v = ReadListValue(QLatin1String(c.text));
    EXPECT_EQ(v.What, c.kind) << c.text;
    if (c.kind == ListValue::Number) {
      EXPECT_EQ(v.Value, c.value) << c.text;
    }
  }
}

TEST(ListGraphing, TheYRangeWidensTheExtremesByATenthAndTen) {
  struct Case {
    std::vector<float> values;
    double min, max;
  };
  const Case cases[] = {
      {{20.0f, 25.0f, 30.0f}, 8.0, 43.0},
      {{-5.0f, 0.0f, 5.0f}, -15.5, 15.5},
      {{}, -30.0, 100.0},
  };
  for (const Case& c : cases) {
    YExtremes e;
    for (float v : c.values) e.Add(v);
    EXPECT_DOUBLE_EQ(e.RangeMin(), c.min);
    EXPECT_DOUBLE_EQ(e.RangeMax(), c.max);
  }
}

TEST(ListGraphing, TheTimesComeFromTheFirstAndLastRow) {
  ScopedLocale english("en_GB");
  struct Case {
    const char* first;
    const char* last;
    TDateTime start, end;
    int messages;
  };
  const TDateTime nine = kTen + 540 * kSecond;
  const Case cases[] = {
      {"10:00:00", "10:09:00", kTen, nine, 0},
      // Backwards in time: the step stays positive.
      {"10:09:00", "10:00:00", nine, kTen, 0},
      // Only the last time unreadable: the step becomes the first time over n.
      {"10:00:00", "later", kTen, 0, 1},
      // The first unreadable: the last is not tried, and says nothing more.
      {"soon", "later", 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<Row> rows = TenRows();
    rows.front().time = c.first;
    rows.back().time = c.last;
    int shown = 0;
    const ListTimes t = ReadListTimes([&rows](int col, int row) { return Cell(rows, col, row); }, 10,
                                      [&shown](const QString&) { ++shown; });
    EXPECT_NEAR(t.Start, c.start, 1e-9) << c.first;
    EXPECT_NEAR(t.End, c.end, 1e-9) << c.last;
    EXPECT_NEAR(t.Step, std::fabs(c.end - c.start) / 10, 1e-12) << c.first << " " << c.last;
    EXPECT_EQ(shown, c.messages);
  }
}

TEST_F(ListToGraphTest, TenRowsGivePointsEveryFiftyFourSecondsAndTheRangeTheyCallFor) {
  TfrmList* list = MakeList(TenRows());
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->windowTitle(), list->windowTitle());
  PESGraph& chart = *graph->PESGraph1;
  ASSERT_EQ(chart.Points(), 10);
  for (int p = 0; p < 10; ++p) {
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(chart.XDataII(s, p), kTen + p * 54 * kSecond, 1e-9) << p;
    EXPECT_FLOAT_EQ(chart.YData(0, p), 20.0f + p);
    EXPECT_FLOAT_EQ(chart.YData(1, p), 21.0f + p);
    EXPECT_FLOAT_EQ(chart.YData(2, p), static_cast<float>(chart.NullDataValueY()));
  }
  EXPECT_NEAR(chart.ManualMinX(), kTen, 1e-9);
  EXPECT_NEAR(chart.ManualMaxX(), kTen + 540 * kSecond, 1e-9);
  EXPECT_DOUBLE_EQ(chart.ManualMinY(), 8.0);
  EXPECT_DOUBLE_EQ(chart.ManualMaxY(), 43.0);
  EXPECT_EQ(chart.YAxisLabel(), QStringLiteral("C"));
  EXPECT_EQ(clock.calls, 10);
  EXPECT_TRUE(frmPrintProgress.isNull());
  EXPECT_TRUE(boxes.Messages.isEmpty());
}

// Point i lies at the first time plus i steps, to the millisecond, however long the list.
TEST_F(ListToGraphTest, PointsOfALongListKeepTheirSpacing) {
  // 6,000 rows whose first and last times make the step 7 s.
  std::vector<Row> rows(6000, Row{"", "50.0", "25.0", "OL"});
  rows.front().time = "10:00:00";
  rows.back().time = "21:40:00";
  MakeList(rows);
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  PESGraph& chart = *graph->PESGraph1;
  int wrong = 0;
  for (int p = 0; p < 6000; ++p) {
    const int s = 10 * 3600 + 7 * p;
    const QString want = QString::asprintf("%02d:%02d:%02d.000", s / 3600, s / 60 % 60, s % 60);
    wrong += DateTimeToQt(chart.XDataII(0, p)).toString(QStringLiteral("HH:mm:ss.zzz")) != want;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ListToGraphTest, RowsRunForwardFromTheFirstTimeWhateverTheLastAndOverloadsAloneDrawNothing) {
  std::vector<Row> rows = TenRows();
  for (Row& r : rows) r = {r.time, "OL", "OL", "OL"};
  std::swap(rows.front().time, rows.back().time);
  MakeList(rows);
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  PESGraph& chart = *graph->PESGraph1;
  const TDateTime nine = kTen + 540 * kSecond;
  EXPECT_NEAR(chart.XDataII(0, 1) - chart.XDataII(0, 0), 54 * kSecond, 1e-9);
  EXPECT_NEAR(chart.XDataII(0, 0), nine, 1e-9);
  EXPECT_NEAR(chart.ManualMinX(), nine, 1e-9);
  EXPECT_NEAR(chart.ManualMaxX(), kTen, 1e-9);
  EXPECT_DOUBLE_EQ(chart.ManualMinY(), -30.0);
  EXPECT_DOUBLE_EQ(chart.ManualMaxY(), 100.0);
}

TEST_F(ListToGraphTest, OnlyAListFromAFileIsConverted) {
  const auto windows = [this] { return area.subWindowList().size(); };
  EXPECT_EQ(command.btnToGraphClick(), nullptr);  // no window at all

  auto* realTime = new TfrmList(records.OpenWindows);  // captioned "Tabular"
  realTime->ShowInMdiArea(area);
  auto* graph = new TfrmGraph(records, host);
  graph->ShowInMdiArea(area);
  auto* other = new QWidget;
  area.addSubWindow(other)->show();
  for (QWidget* w : std::initializer_list<QWidget*>{realTime, graph, other}) {
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    const auto before = windows();
    EXPECT_EQ(command.btnToGraphClick(), nullptr) << w->metaObject()->className();
    EXPECT_EQ(windows(), before);
  }
  EXPECT_EQ(clock.calls, 0);
  EXPECT_TRUE(boxes.Messages.isEmpty());
}

TEST_F(ListToGraphTest, AListClosedMidWayEndsTheGraphAtThatRow) {
  TfrmList* list = MakeList(TenRows());
  clock.at = 4;
  clock.action = [list] { CloseNow(list->Frame()); };
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  PESGraph& chart = *graph->PESGraph1;
  for (int p = 0; p < 3; ++p) EXPECT_FLOAT_EQ(chart.YData(0, p), 20.0f + p);
  for (int p = 3; p < 10; ++p) EXPECT_FLOAT_EQ(chart.YData(0, p), static_cast<float>(chart.NullDataValueY()));
  // The range of the three rows read: 20 to 23, the margin worked out in single precision.
  EXPECT_DOUBLE_EQ(chart.ManualMinY(), 8.0);
  EXPECT_DOUBLE_EQ(chart.ManualMaxY(), 23.0 + 12.3f);
  EXPECT_EQ(chart.YAxisLabel(), QStringLiteral("C"));
  EXPECT_TRUE(frmPrintProgress.isNull());

  // The new graph closed instead: the conversion ends, and nothing touches the window.
  MakeList(TenRows());
  clock.calls = 0;
  clock.at = 2;
  clock.action = [this] { CloseNow(area.subWindowList().last()); };
  EXPECT_EQ(command.btnToGraphClick(), nullptr);
  EXPECT_TRUE(frmPrintProgress.isNull());
}

TEST_F(ListToGraphTest, ACellBeyondSinglePrecisionIsSkipped) {
  std::vector<Row> rows = TenRows();
  for (Row& r : rows) r = {r.time, "OL", "OL", "OL"};
  rows[0].rh = "25.0";
  rows[1].rh = "1e39";
  MakeList(rows);
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  PESGraph& chart = *graph->PESGraph1;
  EXPECT_FLOAT_EQ(chart.YData(0, 0), 25.0f);
  // Left as the chart set-up left it: not drawn.
  EXPECT_FLOAT_EQ(chart.YData(0, 1), static_cast<float>(chart.NullDataValueY()));
  EXPECT_DOUBLE_EQ(chart.ManualMinY(), 12.5);
  EXPECT_DOUBLE_EQ(chart.ManualMaxY(), 37.5);
}

// Cancel in "Graphing Progress" ends the filling after the row under way: the later points keep
// what the chart set-up gave them, and the graph is still shown, ranged over the rows read and
// labelled.
TEST_F(ListToGraphTest, CancelKeepsTheSetUpsPointsAfterItAndStillFinishesTheGraph) {
  PESGraph setUp;
  ConfigureChart(records.AppSettings, setUp, 3, 10, kTen, kTen + 540 * kSecond,
                 static_cast<float>(records.AppSettings.MinScale),
                 static_cast<float>(records.AppSettings.MaxScale));
  MakeList(TenRows());
  clock.at = 4;
  clock.action = [] { frmPrintProgress->BitBtn1->click(); };
  TfrmGraph* graph = command.btnToGraphClick();
  ASSERT_TRUE(graph);
  EXPECT_EQ(clock.calls, 4);
  PESGraph& chart = *graph->PESGraph1;
  ASSERT_EQ(chart.Points(), 10);
  for (int p = 0; p < 4; ++p) {
    EXPECT_NEAR(chart.XDataII(0, p), kTen + p * 54 * kSecond, 1e-9) << p;
    EXPECT_FLOAT_EQ(chart.YData(0, p), 20.0f + p) << p;
  }
  for (int p = 4; p < 10; ++p)
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(chart.XDataII(s, p), setUp.XDataII(s, p)) << s << " " << p;
      EXPECT_EQ(chart.YData(s, p), setUp.YData(s, p)) << s << " " << p;
    }
  // Rows 1 to 4: values 20 to 24, the margins worked out in single precision.
  EXPECT_DOUBLE_EQ(chart.ManualMinY(), 8.0);
  EXPECT_DOUBLE_EQ(chart.ManualMaxY(), 24.0 + 12.4f);
  EXPECT_EQ(chart.YAxisLabel(), QStringLiteral("C"));
  EXPECT_TRUE(graph->isVisible());
  EXPECT_FALSE(graph->Frame()->isMinimized());
  EXPECT_TRUE(frmPrintProgress.isNull());
  EXPECT_TRUE(boxes.Messages.isEmpty());
}
