// The data-logger window showing sets: the chart's points and gaps, its ranges, the record table,
// the cursor line, what cannot happen while a set is being shown, and the table freed on close.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "DataSetRecords.h"
#include "LocaleTesting.h"
#include "LoggerFixture.h"
#include "PESGraph.h"

namespace {

class DataLoggerWindow : public LoggerTest {
 protected:
  // Opens an image of these sets as a collection file would be.
  void Show(const std::vector<SetSpec>& sets) {
    const QString path = dir_.filePath(QStringLiteral("sets.REC"));
    const Image image = BuildImage(sets);
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<int>(image.size())));
    Host.Open.Answer = path;
    Guarded([this] { Logger->OpenRecFile(); });
    ASSERT_NE(Window(), nullptr);
  }
  PESGraph& Chart() { return *Window()->PESGraph1; }
  float Y(int series, int point) { return Chart().YData(series, point); }
  static SetSpec Records_(std::initializer_list<std::array<uint8_t, 4>> records) {
    SetSpec s;
    s.records = records;
    return s;
  }

  ScopedLocale locale_{"en_GB"};
  QTemporaryDir dir_;
  const float null_ = 999.9f;
};

TEST_F(DataLoggerWindow, FewRecordsStillGetFourChartPointsAndTheirOwnTimeRange) {
  Show({Records_({Record(500, 250)}), Records_({Record(500, 250), Record(510, 260), Record(520, 270)})});
  const TDataSetTable& table = Records.DataSetTable;
  for (int n : {0, 1}) {
    Window()->ShowDataSet(n);
    EXPECT_EQ(Chart().Points(), 4);
    EXPECT_DOUBLE_EQ(Chart().ManualMinX(), table.StartTime[n]);
    EXPECT_DOUBLE_EQ(Chart().ManualMaxX(), table.StartTime[n] + table.RecordCount[n] * 5 / 86400.0);
    EXPECT_EQ(Chart().YAxisLabel(), QStringLiteral("C"));
    // Points without a record hold nothing to draw.
    EXPECT_EQ(Y(0, 3), null_);
    EXPECT_EQ(Window()->Grid1->RowCount(), table.RecordCount[n] + 1);
  }
  EXPECT_FLOAT_EQ(Y(1, 2), 27.0f);
}

TEST_F(DataLoggerWindow, OverloadedReadingsShowOLAndLeaveGaps) {
  Show({Records_({Record(600, 250), Record(1000, 250), Record(600, 1400)})});
  const TStringGrid& grid = *Window()->Grid1;
  const QStringList row2{grid.Cell(3, 2), grid.Cell(4, 2), grid.Cell(5, 2), grid.Cell(6, 2)};
  EXPECT_EQ(row2, QStringList({"OL", "25.0", "OL", "C"}));
  EXPECT_EQ(grid.Cell(4, 3), QStringLiteral("OL"));
  EXPECT_EQ(grid.Cell(5, 1), QStringLiteral("16.7"));
  EXPECT_EQ(Y(0, 1), null_);
  EXPECT_EQ(Y(2, 1), null_);
  EXPECT_FLOAT_EQ(Y(1, 1), 25.0f);
  EXPECT_EQ(Y(1, 2), null_);
  EXPECT_FLOAT_EQ(Y(0, 2), 60.0f);
}

TEST_F(DataLoggerWindow, YRangeFollowsTheExtremesOrKeepsTheSettings) {
  Records.AppSettings.MinScale = -10;
  Records.AppSettings.MaxScale = 50;
  Show({Records_({Record(853, 200), Record(124, 150)}), Records_({Record(1000, 1400)}), Records_({})});
  EXPECT_NEAR(Chart().ManualMaxY(), 103.83, 1e-4);
  EXPECT_EQ(Window()->lblT1MAX->text(), FormatLongTime(Records.DataSetTable.StartTime[0]) + "\t85.3");

  Window()->ShowDataSet(1);
  EXPECT_EQ(Chart().ManualMaxY(), 50.0);
  EXPECT_EQ(Chart().ManualMinY(), -10.0);
  EXPECT_EQ(Window()->lbltdMIN->text(), QStringLiteral("00:00:00\tOL"));

  Window()->ShowDataSet(2);
  const TStringGrid& grid = *Window()->Grid1;
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("DATE"));
  EXPECT_TRUE(grid.Cell(0, 1).isEmpty());
  for (int s = 0; s < 3; ++s)
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Y(s, p), null_);
}

// Calendar arithmetic in whole seconds, apart from the program's own: days since 1970-01-01 to
// year, month and day (the proleptic Gregorian calendar, by eras of 400 years).
struct CivilTime {
  int64_t seconds;  // since 1970-01-01 00:00

  static int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  }
  static CivilTime At(int y, int m, int d, int hh, int nn, int ss) {
    return {DaysFromCivil(y, m, d) * 86400 + hh * 3600 + nn * 60 + ss};
  }
  CivilTime Plus(int64_t s) const { return {seconds + s}; }
  // dd/MM/yyyy and HH:mm:ss, as an English (British) user reads them.
  QString Date() const {
    const int64_t z = seconds / 86400 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return QString::asprintf("%02d/%02d/%04d", int(d), int(m), int(y));
  }
  QString Time() const {
    const int64_t s = seconds % 86400;
    return QString::asprintf("%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
  }
};

// Every record of long sets and of sets that cross midnight, in every place its time is shown,
// against the calendar worked out in whole seconds.
TEST_F(DataLoggerWindow, EveryRecordShowsItsOwnDateAndSecond) {
  struct Case {
    std::array<uint8_t, 6> startBcd;
    CivilTime start;
    int interval;
    int records;
    int midnights;  // records that fall on midnight
  };
  const Case cases[] = {
      {{0x24, 0x03, 0x15, 0x23, 0x00, 0x00}, CivilTime::At(2024, 3, 15, 23, 0, 0), 1, 6000, 1},
      // Record 3,104 at 15:50:35.
      {{0x24, 0x03, 0x15, 0x14, 0x07, 0x09}, CivilTime::At(2024, 3, 15, 14, 7, 9), 2, 6000, 0},
      {{0x24, 0x03, 0x15, 0x22, 0x00, 0x00}, CivilTime::At(2024, 3, 15, 22, 0, 0), 2, 6000, 1},
      // Midnight at record 3,001, into a leap day.
      {{0x24, 0x02, 0x28, 0x18, 0x10, 0x00}, CivilTime::At(2024, 2, 28, 18, 10, 0), 7, 6000, 1},
      {{0x24, 0x03, 0x15, 0x14, 0x07, 0x00}, CivilTime::At(2024, 3, 15, 14, 7, 0), 60, 6000, 4},
      {{0x23, 0x12, 0x31, 0x23, 0x59, 0x58}, CivilTime::At(2023, 12, 31, 23, 59, 58), 1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " s from " << c.start.Date().toStdString() << " "
                                    << c.start.Time().toStdString());
    SetSpec set;
    set.start = c.startBcd;
    set.intervalMinutes = static_cast<uint8_t>(c.interval / 60);
    set.intervalSeconds = static_cast<uint8_t>((c.interval % 60 / 10) << 4 | c.interval % 10);
    // One %RH maximum, late in the set, to see the extremes' time.
    const int peak = c.records * 3 / 5;
    for (int k = 0; k < c.records; ++k) set.records.push_back(Record(k == peak ? 900 : 500, 250));
    Show({set});
    TStringGrid& grid = *Window()->Grid1;
    ASSERT_EQ(grid.RowCount(), c.records + 1);

    int wrongDates = 0, wrongTimes = 0, wrongPoints = 0, midnights = 0;
    for (int k = 0; k < c.records; ++k) {
      const CivilTime want = c.start.Plus(int64_t{k} * c.interval);
      midnights += want.Time() == QLatin1String("00:00:00");
      wrongDates += grid.Cell(1, k + 1) != want.Date();
      wrongTimes += grid.Cell(2, k + 1) != want.Time();
      // The chart takes its X values as local date and time.
      const QDateTime x = DateTimeToQt(Chart().XDataII(0, k));
      wrongPoints += x.toString(QStringLiteral("dd/MM/yyyy")) != want.Date() ||
                     x.toString(QStringLiteral("HH:mm:ss.zzz")) != want.Time() + QLatin1String(".000");
    }
    EXPECT_EQ(wrongDates, 0) << "dates";
    EXPECT_EQ(wrongTimes, 0) << "times";
    EXPECT_EQ(wrongPoints, 0) << "chart points";
    EXPECT_EQ(midnights, c.midnights);

    const CivilTime peakTime = c.start.Plus(int64_t{peak} * c.interval);
    EXPECT_EQ(Window()->lblT1MAX->text(), peakTime.Time() + "\t90.0");
    grid.SetRow(peak + 1);
    Window()->Grid1Click();
    EXPECT_EQ(QString::fromStdU16String(Chart().State().VertLineAnnotationText().items.at(0)),
              peakTime.Time() + " T:90.0");
    EXPECT_EQ(DateTimeToQt(Chart().ManualMaxX()).toString(QStringLiteral("HH:mm:ss.zzz")),
              c.start.Plus(int64_t{c.records} * c.interval).Time() + ".000");
  }
}

// Every cell of the record table and every chart point, as the plain conversions write them for
// each decoded record; also for a smaller set shown after a larger one and that one shown again.
TEST_F(DataLoggerWindow, EveryCellAndPointIsTheRecordsOwn) {
  SetSpec large;
  large.start = {0x24, 0x02, 0x29, 0x23, 0x58, 0x00};
  large.intervalSeconds = 0x07;
  for (int k = 0; k < 600; ++k)
    large.records.push_back(Record(k % 97 == 0 ? 1000 : 300 + k % 500, k % 61 == 0 ? 1400 : 200 + k % 300));
  SetSpec fahrenheit = Records_({Record(500, 680), Record(0, 700), Record(999, 0x8000 | 5)});
  fahrenheit.flags = kFahrenheitFlag;
  auto expectShown = [this](int n) {
    SCOPED_TRACE(n);
    const TDataSetTable& table = Records.DataSetTable;
    const DecodedDataSet set = DecodeDataSet(
        table.ImageCopy.data(), table.ImageCopy.size(), static_cast<size_t>(table.StartOffset[n]) + 14,
        table.RecordCount[n], table.StartTime[n], table.Interval[n], table.Unit[n]);
    const int count = static_cast<int>(set.Records.size());
    const TStringGrid& grid = *Window()->Grid1;
    ASSERT_EQ(grid.RowCount(), count + 1);
    int wrongCells = 0, wrongPoints = 0;
    for (int k = 0; k < count; ++k) {
      const DataSetRecord& r = set.Records[k];
      const QStringList want{QString::number(k + 1),
                             FormatShortDate(r.Time),
                             FormatLongTime(r.Time),
                             ReadingText(r.RH, r.RHValid),
                             ReadingText(r.Temperature, r.TemperatureValid),
                             ReadingText(r.DewPoint, r.RHValid),
                             QString(QLatin1Char(table.Unit[n]))};
      for (int c = 0; c < 7; ++c) wrongCells += grid.Cell(c, k + 1) != want[c];
      for (int s = 0; s < 3; ++s) wrongPoints += Chart().XDataII(s, k) != r.Time;
      wrongPoints += Y(0, k) != (r.RHValid ? r.RH : null_);
      wrongPoints += Y(1, k) != (r.TemperatureValid ? r.Temperature : null_);
      wrongPoints += Y(2, k) != (r.RHValid ? r.DewPoint : null_);
    }
    EXPECT_EQ(wrongCells, 0);
    EXPECT_EQ(wrongPoints, 0);
    EXPECT_TRUE(grid.Cell(0, count + 1).isEmpty());
    for (int p = count; p < Chart().Points(); ++p)
      for (int s = 0; s < 3; ++s) EXPECT_EQ(Y(s, p), null_) << p;
  };
  // A 12-hour clock, and a decimal comma.
  for (const char* locale : {"en_US", "de_DE"}) {
    SCOPED_TRACE(locale);
    SetLocaleForTesting(QLocale(QString::fromLatin1(locale)));
    Show({large, fahrenheit});
    expectShown(0);
    Window()->ShowDataSet(1);
    expectShown(1);
    Window()->ShowDataSet(0);
    expectShown(0);
  }
}

TEST_F(DataLoggerWindow, ClickOnARecordMovesAndLabelsTheCursorLine) {
  Show({Records_({Record(400, 200), Record(410, 210), Record(420, 220)})});
  const auto& state = Chart().State();
  EXPECT_DOUBLE_EQ(state.VertLineAnnotation().at(0), Chart().XDataII(0, 0));
  TStringGrid& grid = *Window()->Grid1;
  grid.SetRow(3);
  Window()->Grid1Click();
  EXPECT_DOUBLE_EQ(state.VertLineAnnotation().at(0), Chart().XDataII(0, 2));
  EXPECT_EQ(QString::fromStdU16String(state.VertLineAnnotationText().items.at(0)),
            grid.Cell(2, 3) + " T:42.0");
}

// Keys on a record far from the rows on view: type-ahead in the TIME column goes to the next
// record whose time starts with what was typed and moves the cursor line there; Ctrl+C copies the
// current record's cell with the thumb at the other end of the table.
TEST_F(DataLoggerWindow, TypeAheadAndCopyReachRecordsFarFromTheView) {
  Mdi->window()->show();
  SetSpec set;
  set.start = {0x24, 0x03, 0x15, 0x09, 0x00, 0x00};
  set.intervalSeconds = 0x01;
  for (int k = 0; k < 4000; ++k) set.records.push_back(Record(500, 250));
  Show({set});
  TStringGrid& grid = *Window()->Grid1;
  QTableView* view = grid.View();
  QApplication::setActiveWindow(view->window());
  view->setFocus();

  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  const QString copied = grid.Cell(grid.Col(), 1);
  QApplication::clipboard()->setText(QStringLiteral("(nothing copied)"));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), copied);

  grid.SetTopRow(2292);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid.ViewIndex(2, 2292)).center());
  ASSERT_EQ(grid.Row(), 2292);
  ASSERT_EQ(grid.Col(), 2);
  EXPECT_EQ(grid.Cell(2, 2292), QStringLiteral("09:38:11"));
  QTest::keyClicks(view, QStringLiteral("1"));
  EXPECT_EQ(grid.Row(), 3601);
  EXPECT_EQ(grid.Cell(2, 3601), QStringLiteral("10:00:00"));
  EXPECT_DOUBLE_EQ(Chart().State().VertLineAnnotation().at(0), Chart().XDataII(0, 3600));
}

// Showing a set processes messages once; nothing there may replace or free the table under it.
TEST_F(DataLoggerWindow, NothingReentersShowingASet) {
  Show({Records_({Record(400, 200)}), Records_({Record(500, 300), Record(510, 310)})});
  QPointer<TfrmDataLogger> window = Window();
  const int opens = Host.Open.Runs;
  Clock.After(0, [&] {
    window->Grid2->SetRow(1);
    window->Grid2Click();
    window->Frame()->close();
    Logger->OpenRecFile();
    Logger->DataLogger1Click();
  });
  window->ShowDataSet(1);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Grid1->RowCount(), 3);
  EXPECT_EQ(window->Grid1->Cell(3, 1), QStringLiteral("50.0"));
  EXPECT_EQ(Host.Open.Runs, opens);
  EXPECT_TRUE(Meter.Writes().empty());
  EXPECT_TRUE(Records.DataSetTable.HasData);
  EXPECT_FALSE(Exchange.Busy());
}

// The window comes up maximized and stays so whatever Open and Data Logger do while it exists;
// the record table's selection is the record the cursor line is at, and the set list's the set
// shown, so the keys move on from there.
TEST_F(DataLoggerWindow, StaysMaximizedAndSelectsWhatItShows) {
  Mdi->window()->show();
  const std::vector<SetSpec> sets = {Records_({Record(400, 200)}),
                                     Records_({Record(500, 300), Record(510, 310), Record(520, 320)}),
                                     Records_({Record(600, 300), Record(610, 310)})};
  Show(sets);
  QWidget* frame = Window()->Frame();
  EXPECT_TRUE(frame->isMaximized());
  TStringGrid& records = *Window()->Grid1;
  TStringGrid& list = *Window()->Grid2;
  EXPECT_EQ(records.Row(), 1);
  EXPECT_EQ(list.Row(), 1);

  // Down in the set list goes to the second set.
  QTest::keyClick(list.View(), Qt::Key_Down);
  EXPECT_EQ(list.Row(), 2);
  EXPECT_EQ(records.RowCount(), 4);
  EXPECT_EQ(records.Cell(3, 1), QStringLiteral("50.0"));

  // A record picked further down; another set shown starts at its first record again.
  records.SetRow(3);
  Window()->Grid1Click();
  list.SetRow(3);
  Window()->Grid2Click();
  EXPECT_EQ(records.Row(), 1);
  EXPECT_TRUE(records.View()->selectionModel()->isRowSelected(records.View()->currentIndex().row(), {}));
  EXPECT_EQ(records.View()->selectionModel()->selectedRows().size(), 1);
  EXPECT_DOUBLE_EQ(Chart().State().VertLineAnnotation().at(0), Chart().XDataII(0, 0));

  // Open while the window exists shows the first set, maximized still.
  Show(sets);
  EXPECT_EQ(Window()->Frame(), frame);
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(list.Row(), 1);

  // Data Logger brings a minimised window back as it was: maximized.
  frame->showMinimized();
  Records.MeterLink.Connected = false;
  RunDataLogger();
  EXPECT_EQ(Boxes.Messages, QStringList{QStringLiteral("No thermometer is connected !")});
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_TRUE(frame->isMaximized());

  // A window the user restored stays as the user left it.
  frame->showNormal();
  Show(sets);
  EXPECT_FALSE(frame->isMaximized());
  EXPECT_EQ(frame->pos(), QPoint(0, 0));
}

// A shown set, also one shown after a zoom, is what the chart shows once the cursor line is drawn,
// the chart's image is made again and invalidated and its zoom undone, one after the other: making
// the image once, by undoing the zoom, draws the same chart.
TEST_F(DataLoggerWindow, ShowingASetMakesTheSameWindowAsEachChartActionInTurn) {
  SetSpec large;
  large.intervalSeconds = 0x07;
  for (int k = 0; k < 600; ++k)
    large.records.push_back(Record(k % 97 == 0 ? 1000 : 300 + k % 500, 200 + k % 300));
  SetSpec steps;  // a step at every record
  for (int k = 0; k < 7; ++k) steps.records.push_back(Record(400 + 10 * k, 200 + k));
  Mdi->window()->show();
  Show({large, steps, Records_({Record(500, 250)})});
  for (int n : {0, 1, 2, 0}) {
    SCOPED_TRACE(n);
    // Another set shown after a zoom shows it whole.
    if (n == 2) {
      Chart().ZoomIn(QRectF(QPointF(Chart().XDataII(0, 0), 0), QPointF(Chart().XDataII(0, 3), 20)));
      ASSERT_TRUE(Chart().Zoomed());
    }
    Window()->ShowDataSet(n);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Chart().Zoomed());
    const QImage shown = Chart().grab().toImage();

    Window()->ShowCursorAt(0);
    Chart().PEactions(sgResetImage);
    Chart().PEactions(sgInvalidateImage);
    Chart().PEactions(sgUndoZoom);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Chart().grab().toImage() == shown);
    EXPECT_FALSE(Chart().Zoomed());
  }
}

TEST_F(DataLoggerWindow, ClosingFreesTheTable) {
  Show({Records_({Record(400, 200)})});
  Window()->Frame()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Window(), nullptr);
  const TDataSetTable& table = Records.DataSetTable;
  EXPECT_FALSE(table.HasData);
  EXPECT_TRUE(table.ImageCopy.empty());
  EXPECT_TRUE(table.RecordCount.empty());
  EXPECT_TRUE(table.StartTime.empty());
}

}  // namespace
