#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <stdexcept>

#include "QtPrinters.h"
#include "StringGrid.h"
#include "TestApp.h"

namespace {

class StringGridTest : public ::testing::Test {
 protected:
  StringGridTest() { TestApp(); }

  // Lets the view catch up with the grid, as the event loop does between the program's handlers.
  static void Settle() { QCoreApplication::processEvents(); }

  // What the view shows at a grid cell: the body, the two headers or the corner. The view holds
  // the rows on view and a few more: a row it does not hold is scrolled to first.
  static QString Shown(TStringGrid& grid, int col, int row) {
    QAbstractItemModel* model = grid.View()->model();
    const int fr = grid.FixedRows(), fc = grid.FixedCols();
    if (row < fr && col < fc) return grid.Cell(col, row);  // the corner paints the cell itself
    if (row < fr) return model->headerData(col - fc, Qt::Horizontal).toString();
    if (!grid.ViewIndex(grid.ColCount() - 1, row).isValid()) grid.SetTopRow(row);
    const QModelIndex index = grid.ViewIndex(std::max(col, fc), row);
    if (col < fc) return model->headerData(index.row(), Qt::Vertical).toString();
    return model->data(index).toString();
  }

  // A grid shown on screen with room for a known number of rows, and `spare` pixels more.
  static void ShowWithRows(TStringGrid& grid, int rowsOnView, int spare = 0) {
    grid.SetDefaultRowHeight(20);
    grid.resize(400, 20 /* fixed row */ + 20 * rowsOnView + spare + 2 * grid.View()->frameWidth() +
                         grid.View()->horizontalScrollBar()->sizeHint().height());
    grid.show();
    Settle();
  }
};

TEST_F(StringGridTest, HoldsCellsAndShowsThemInBodyHeadersAndCorner) {
  TStringGrid grid;
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.FixedCols(), 1);

  grid.SetColCount(7);
  const char* headers[] = {"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"};
  for (int c = 0; c < 7; ++c) grid.SetCell(c, 0, QString::fromLatin1(headers[c]));
  grid.SetCell(0, 1, QStringLiteral("1"));
  grid.SetCell(3, 1, QStringLiteral("45.6"));
  grid.SetCell(6, 4, QStringLiteral("C"));
  // The program reads its own cells back at once, before the view has caught up.
  EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("45.6"));

  Settle();
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) {
      SCOPED_TRACE(testing::Message() << c << "," << r);
      EXPECT_EQ(Shown(grid, c, r), grid.Cell(c, r));
    }
  EXPECT_EQ(Shown(grid, 3, 0), QStringLiteral("RH"));
  EXPECT_EQ(Shown(grid, 0, 1), QStringLiteral("1"));
  EXPECT_EQ(grid.View()->model()->rowCount(), 4);
  EXPECT_EQ(grid.View()->model()->columnCount(), 6);

  // Outside the grid: nothing to read, nothing written.
  for (auto [c, r] : {std::pair{-1, 0}, {7, 1}, {0, 5}, {2, -3}}) {
    grid.SetCell(c, r, QStringLiteral("x"));
    EXPECT_EQ(grid.Cell(c, r), QString());
  }
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.ColCount(), 7);
}

TEST_F(StringGridTest, ChangingTheCountsDropsOrAddsEmptyRowsAndColumns) {
  TStringGrid grid;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) grid.SetCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
  Settle();

  // Shrunk and grown again before the view looked: what came back is empty, on the grid and on view.
  QSignalSpy changed(grid.View()->model(), &QAbstractItemModel::dataChanged);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.Cell(2, 1), QStringLiteral("2,1"));
  EXPECT_EQ(grid.Cell(1, 3), QString());
  grid.SetRowCount(6);
  Settle();
  EXPECT_EQ(grid.View()->model()->rowCount(), 5);
  // The view was told to repaint the rows that came back, or it would still paint their old texts.
  bool repainted = false;
  for (const QList<QVariant>& signal : changed) {
    const auto topLeft = signal[0].value<QModelIndex>(), bottomRight = signal[1].value<QModelIndex>();
    repainted |=
        topLeft.row() <= 2 && bottomRight.row() >= 2 && topLeft.column() <= 0 && bottomRight.column() >= 0;
  }
  EXPECT_TRUE(repainted) << "cell (1,3) was not repainted";

  grid.SetColCount(3);
  grid.SetColCount(5);
  Settle();
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(testing::Message() << c << "," << r);
      const QString expected = (r < 2 && c < 3) ? QStringLiteral("%1,%2").arg(c).arg(r) : QString();
      EXPECT_EQ(grid.Cell(c, r), expected);
      EXPECT_EQ(Shown(grid, c, r), expected);
    }

  // Counts below one row or column are one; the fixed row may then be all there is.
  grid.SetRowCount(0);
  grid.SetColCount(-4);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColCount(), 1);
  Settle();
  EXPECT_EQ(grid.View()->model()->rowCount(), 0);

  EXPECT_THROW(grid.SetRowCount(TStringGrid::kMaxRows + 1), std::length_error);
  EXPECT_THROW(grid.SetColCount(TStringGrid::kMaxCols + 1), std::length_error);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColCount(), 1);
}

TEST_F(StringGridTest, FillingManyRowsReachesTheViewInOneBatch) {
  TStringGrid grid;
  grid.SetColCount(7);
  grid.SetRowCount(2);
  Settle();
  QAbstractItemModel* model = grid.View()->model();
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

  // Rows added one at a time, as a text import does.
  for (int k = 1; k <= 5000; ++k) {
    if (grid.RowCount() - 1 < k) grid.SetRowCount(grid.RowCount() + 1);
    for (int c = 0; c < 7; ++c) grid.SetCell(c, k, QString::number(k * 10 + c));
  }
  Settle();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_LE(changed.count(), 1);
  // The view holds a window of the rows; its scroll bar spans all of them.
  QScrollBar* bar = grid.View()->verticalScrollBar();
  grid.Repaint();
  EXPECT_EQ(bar->maximum() + bar->pageStep(), 5000);
  EXPECT_EQ(Shown(grid, 6, 5000), QStringLiteral("50006"));
  EXPECT_EQ(Shown(grid, 0, 2500), QStringLiteral("25000"));
}

TEST_F(StringGridTest, HundredThousandRowsFillAndScrollToTheEnd) {
  TStringGrid grid;
  grid.SetColCount(7);
  ShowWithRows(grid, 10);
  grid.SetRowCount(100001);
  for (int r = 1; r <= 100000; ++r)
    for (int c = 0; c < 7; ++c) grid.SetCell(c, r, QString::number(r));
  // Scrolled at once, without a turn of the event loop in between.
  grid.SetTopRow(grid.RowCount() - grid.VisibleRowCount());
  EXPECT_EQ(grid.VisibleRowCount(), 10);
  EXPECT_EQ(grid.TopRow(), 99991);
  grid.Repaint();
  QTableView* view = grid.View();
  const int lastOnView = view->rowAt(view->viewport()->height() - 1);
  EXPECT_EQ(lastOnView, grid.ViewIndex(3, 100000).row());
  EXPECT_EQ(Shown(grid, 3, 100000), QStringLiteral("100000"));
}

// The real-time list and the memory-test log: after each new row the last rows are on view.
TEST_F(StringGridTest, TopRowFollowsNewRowsAtTheBottom) {
  TStringGrid grid;
  grid.SetRowCount(2);
  ShowWithRows(grid, 6);
  EXPECT_EQ(grid.TopRow(), 1);
  for (int k = 1; k <= 20; ++k) {
    if (!grid.Cell(0, 1).isEmpty()) grid.SetRowCount(grid.RowCount() + 1);
    const int last = grid.RowCount() - 1;
    grid.SetCell(0, last, QString::number(last));
    if (grid.RowCount() > grid.VisibleRowCount() + grid.FixedRows())
      grid.SetTopRow(grid.RowCount() - grid.VisibleRowCount());
    SCOPED_TRACE(k);
    EXPECT_EQ(grid.TopRow(), std::max(1, grid.RowCount() - 6));
    EXPECT_EQ(grid.VisibleRowCount(), std::min(6, grid.RowCount() - 1));
  }
  // Out of range asks stay inside the rows.
  grid.SetTopRow(-5);
  EXPECT_EQ(grid.TopRow(), 1);
  grid.SetTopRow(1000);
  EXPECT_EQ(grid.TopRow(), grid.RowCount() - 6);
}

// Rows that do not fill the height exactly: at the end of the rows, however it was reached, the
// top row on view sits whole below the header and the last row is whole too.
TEST_F(StringGridTest, TheTopRowIsWholeAtTheEndOfTheRows) {
  TStringGrid grid;
  grid.SetColCount(12);  // wider than the grid: the horizontal scroll bar takes its place
  grid.SetRowCount(31);
  ShowWithRows(grid, 6, 11);
  ASSERT_EQ(grid.VisibleRowCount(), 6);
  QTableView* view = grid.View();
  auto expectWholeRowsFrom = [&](int topRow) {
    grid.Repaint();
    EXPECT_EQ(grid.TopRow(), topRow);
    const int top = topRow - grid.FixedRows();
    EXPECT_EQ(view->rowViewportPosition(top), 0);
    EXPECT_EQ(view->verticalHeader()->sectionViewportPosition(top), 0);
    EXPECT_EQ(view->rowAt(0), top);
    EXPECT_LE(view->rowViewportPosition(29) + view->rowHeight(29), view->viewport()->height());
  };
  {
    SCOPED_TRACE("the program scrolls");
    grid.SetTopRow(grid.RowCount() - grid.VisibleRowCount());
    expectWholeRowsFrom(25);
  }
  {
    SCOPED_TRACE("the user drags the scroll bar to its end");
    grid.SetTopRow(1);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    expectWholeRowsFrom(25);
  }
  {
    SCOPED_TRACE("the window grows by less than a row");
    grid.resize(grid.width(), grid.height() + 6);
    Settle();
    expectWholeRowsFrom(25);
  }
}

TEST_F(StringGridTest, ColumnWidthsAndRowHeights) {
  TStringGrid grid;
  grid.SetDefaultColWidth(32);
  grid.SetColCount(14);
  grid.SetDefaultRowHeight(16);
  QHeaderView* columns = grid.View()->horizontalHeader();
  Settle();
  for (int c = 0; c < 14; ++c) EXPECT_EQ(grid.ColWidths(c), 32);

  grid.SetColWidths(12, grid.ColWidths(12) * 3);
  grid.SetColWidths(0, 50);  // the fixed column
  EXPECT_EQ(columns->sectionSize(11), 96);
  EXPECT_EQ(grid.View()->verticalHeader()->width(), 50);
  EXPECT_EQ(grid.View()->verticalHeader()->defaultSectionSize(), 16);
  EXPECT_EQ(columns->height(), 16);

  // Widths survive a change of the column count, which rebuilds the view's columns.
  grid.SetColCount(15);
  Settle();
  EXPECT_EQ(columns->sectionSize(11), 96);
  EXPECT_EQ(columns->sectionSize(13), 32);
  EXPECT_EQ(grid.ColWidths(12), 96);

  // A new default width is every column's width.
  grid.SetDefaultColWidth(40);
  for (int c = 0; c < 15; ++c) EXPECT_EQ(grid.ColWidths(c), 40);
  EXPECT_EQ(columns->sectionSize(11), 40);

  // A width the user drags is the column's width from then on.
  grid.SetColSizing(true);
  columns->resizeSection(2, 77);
  EXPECT_EQ(grid.ColWidths(3), 77);
}

TEST_F(StringGridTest, FixedCellsTakeTheGridsFontAndFixedColor) {
  TStringGrid grid;
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setPixelSize(11);
  bold.setBold(true);
  grid.setFont(bold);
  grid.SetFixedColor(Qt::white);
  for (QWidget* part :
       {static_cast<QWidget*>(grid.View()), static_cast<QWidget*>(grid.View()->horizontalHeader()),
        static_cast<QWidget*>(grid.View()->verticalHeader())}) {
    SCOPED_TRACE(part->metaObject()->className());
    EXPECT_EQ(part->font().pixelSize(), 11);
    EXPECT_TRUE(part->font().bold());
  }
  EXPECT_EQ(grid.View()->horizontalHeader()->palette().color(QPalette::Button), QColor(Qt::white));
  EXPECT_EQ(grid.View()->verticalHeader()->palette().color(QPalette::Button), QColor(Qt::white));
}

TEST_F(StringGridTest, WithoutFixedRowsAndColumnsEveryCellScrolls) {
  TStringGrid grid;
  grid.SetCell(0, 0, QStringLiteral("corner"));
  grid.SetCell(2, 0, QStringLiteral("top"));
  grid.SetFixedRows(0);
  grid.SetFixedCols(5);  // more than one is taken as one
  Settle();
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_TRUE(grid.View()->horizontalHeader()->isHidden());
  EXPECT_FALSE(grid.View()->verticalHeader()->isHidden());
  EXPECT_EQ(grid.View()->model()->rowCount(), 5);
  EXPECT_EQ(Shown(grid, 2, 0), QStringLiteral("top"));
  EXPECT_EQ(Shown(grid, 0, 0), QStringLiteral("corner"));
  grid.SetFixedCols(0);
  Settle();
  EXPECT_TRUE(grid.View()->verticalHeader()->isHidden());
  EXPECT_EQ(grid.View()->model()->columnCount(), 5);
}

TEST_F(StringGridTest, ClickFollowsTheUserNotTheProgram) {
  TStringGrid grid;
  grid.SetRowSelect(true);
  grid.SetRowCount(10);
  ShowWithRows(grid, 8);
  QSignalSpy clicks(&grid, &TStringGrid::Click);
  EXPECT_EQ(grid.Row(), 1);

  grid.SetRow(4);
  EXPECT_EQ(grid.Row(), 4);
  EXPECT_EQ(clicks.count(), 0);

  QTableView* view = grid.View();
  const QModelIndex third = view->model()->index(2, 1);  // grid row 3
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 2);
  // Once more on the same cell: a click again, and only one.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
  EXPECT_EQ(clicks.count(), 2);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(clicks.count(), 3);
  EXPECT_EQ(grid.Row(), 4);

  // Rows dropped under the current row move it, without a click.
  grid.SetRowCount(3);
  Settle();
  EXPECT_LT(grid.Row(), 3);
  EXPECT_EQ(clicks.count(), 3);
}

}  // namespace
