// The real-time list: its columns, one row per sample from the live reading, "OL" for a bad
// channel, the user's formats, Clear, scrolling to the newest row, and its one window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QMdiSubWindow>
#include <QTableView>

#include "DateTime.h"
#include "LocaleFormats.h"
#include "MonitorFixture.h"
#include "UList.h"

namespace {

class RealTimeListTest : public MonitorTest {
 protected:
  RealTimeListTest() {
    SetLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
    monitor.CreatePanel();
    monitor.CreateRealTimeList(700, 400);
    Show(LiveFrame(0x00, 0x00, 456, 234, 112));
  }
  ~RealTimeListTest() override { RestoreSystemLocale(); }

  TfrmList* List() const { return records.OpenWindows.RealTimeList; }
  TStringGrid& Grid() const { return *List()->Grid1; }
  QStringList Row(int r) const {
    QStringList cells;
    for (int c = 0; c < 7; ++c) cells << Grid().Cell(c, r);
    return cells;
  }
  static void FinishDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // 2024-03-15 10:00:05 and a second later.
  const TDateTime t0 = EncodeDateTime(2024, 3, 15, 10, 0, 5);
  const TDateTime t1 = EncodeDateTime(2024, 3, 15, 10, 0, 6);
};

TEST_F(RealTimeListTest, WindowColumnsAndPlace) {
  ASSERT_NE(List(), nullptr);
  EXPECT_STREQ(List()->metaObject()->className(), "TfrmList");
  EXPECT_EQ(List()->windowTitle(), "Tabular");
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Grid().FixedRows(), 1);
  EXPECT_EQ(Grid().FixedCols(), 1);
  EXPECT_EQ(Row(0), (QStringList{"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"}));
  const int dw = Grid().DefaultColWidth();
  const double factors[7] = {0.8, 1.4, 1.4, 0.9, 0.6, 1.0, 2.0};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(Grid().ColWidths(c), static_cast<int>(dw * factors[c])) << c;
  // Below the graph's place, right of the panel.
  EXPECT_EQ(List()->Frame()->geometry(), QRect(189, 400, 700, 380));
}

TEST_F(RealTimeListTest, FirstSampleFillsRowOneThenEachSampleAddsARow) {
  monitor.AddRealTimeListRow(t0);
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Row(1), (QStringList{"1", FormatShortDate(t0), "10:00:05", "45,6", "23,4", "11,2", "C"}));
  EXPECT_TRUE(FormatShortDate(t0).contains("15"));

  Show(LiveFrame(0x08, 0x20, 457, 125, 3));  // °F, temperature negative
  monitor.AddRealTimeListRow(t1);
  EXPECT_EQ(Grid().RowCount(), 3);
  EXPECT_EQ(Row(2), (QStringList{"2", FormatShortDate(t1), "10:00:06", "45,7", "-12,5", "0,3", "F"}));
  EXPECT_EQ(Row(1)[0], "1");
}

TEST_F(RealTimeListTest, BadChannelsShowOL) {
  struct Case {
    uint16_t rh, t, td;
    QStringList values;
  };
  // Each sample's td bytes differ from the one before, so td is decoded again every time.
  const Case cases[] = {
      {1000, 234, 112, {"OL", "23,4", "11,2"}},    // %RH 100.0 is out of range
      {456, 60000, 113, {"45,6", "OL", "OL"}},     // temperature overload makes td one too
      {456, 2201, 114, {"45,6", "OL", "11,4"}},    // temperature out of range
      {60000, 234, 115, {"OL", "23,4", "OL"}},     // %RH overload
      {456, 2200, 2201, {"45,6", "220,0", "OL"}},  // td out of range
  };
  int row = 0;
  for (const Case& c : cases) {
    Show(LiveFrame(0x00, 0x00, c.rh, c.t, c.td));
    monitor.AddRealTimeListRow(t0);
    ++row;
    EXPECT_EQ(Row(row).mid(3, 3), c.values) << "row " << row;
  }
}

TEST_F(RealTimeListTest, ClearGoesBackToTheHeaderAndOneEmptyRow) {
  for (int i = 0; i < 5; ++i) monitor.AddRealTimeListRow(t0);
  ASSERT_EQ(Grid().RowCount(), 6);
  monitor.ClearRealTimeList();
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Row(1), (QStringList{"", "", "", "", "", "", ""}));
  EXPECT_EQ(Row(0)[0], "NO");
  monitor.AddRealTimeListRow(t1);
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Row(1)[0], "1");
}

TEST_F(RealTimeListTest, NewestRowStaysOnView) {
  for (int i = 0; i < 60; ++i) monitor.AddRealTimeListRow(t0);
  const int visible = Grid().VisibleRowCount();
  ASSERT_GT(visible, 2);
  ASSERT_LT(visible, 59);  // the window is too small for all of them
  EXPECT_EQ(Grid().RowCount(), 61);
  EXPECT_EQ(Grid().TopRow(), 61 - visible);
  EXPECT_EQ(Grid().Cell(0, 60), "60");
  // Whole rows: the top row sits right below the header, not half under it.
  Grid().Repaint();
  QTableView* view = Grid().View();
  EXPECT_EQ(view->rowAt(0), Grid().TopRow() - 1);
  EXPECT_EQ(view->rowViewportPosition(Grid().TopRow() - 1), 0);
}

TEST_F(RealTimeListTest, ViewRealTimeListOpensOneWindowAndANewOneStartsEmpty) {
  TfrmList* list = List();
  monitor.AddRealTimeListRow(t0);
  list->Frame()->showMinimized();
  monitor.RealTimeList1Click();
  monitor.RealTimeList1Click();
  EXPECT_EQ(List(), list);
  EXPECT_FALSE(list->Frame()->isMinimized());
  int lists = 0;
  for (QMdiSubWindow* sub : mdi.subWindowList()) lists += qobject_cast<TfrmList*>(sub->widget()) != nullptr;
  EXPECT_EQ(lists, 1);

  list->Frame()->close();
  FinishDeletes();
  EXPECT_EQ(List(), nullptr);
  EXPECT_FALSE(monitor.RealTimeListOpen());
  monitor.AddRealTimeListRow(t0);  // no window: nothing to fill
  monitor.ClearRealTimeList();

  monitor.RealTimeList1Click();
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Grid().Cell(0, 1), "");
  monitor.AddRealTimeListRow(t1);
  EXPECT_EQ(Row(1)[0], "1");
}

TEST_F(RealTimeListTest, ListNotCaptionedTabularLeavesTheRealTimeEntryAlone) {
  TfrmList* realTime = List();
  auto* fileList = new TfrmList(records.OpenWindows);
  fileList->setWindowTitle(QStringLiteral("data.txt"));
  fileList->ShowInMdiArea(mdi);
  fileList->Frame()->close();
  FinishDeletes();
  EXPECT_EQ(List(), realTime);
}

}  // namespace
