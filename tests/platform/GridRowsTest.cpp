#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <random>
#include <vector>

#include "GridRows.h"
#include "StringGrid.h"
#include "TestApp.h"

namespace {

using Table = std::vector<std::vector<QString>>;

// Texts that reach every form a cell is kept in: empty, one byte a character (Latin-1 included),
// UTF-16, lengths whose header takes one, two and three bytes, a lone surrogate, a NUL, and texts
// larger than a block.
std::vector<QString> Texts() {
  return {QString(),
          QStringLiteral("45.6"),
          QStringLiteral("°F"),
          QStringLiteral("上午 10:00:04"),
          QString(63, QLatin1Char('a')),
          QString(64, QLatin1Char('b')),
          QString(70, QChar(0x4E0A)),
          QString(9000, QLatin1Char('c')),
          QString(20000, QChar(0x20AC)),
          QString(1, QChar(0xD800)) + QStringLiteral("x"),
          QString(3, QChar(0)),
          QStringLiteral("OL")};
}

GridRowText RowOf(const std::vector<QString>& cells) {
  GridRowText row;
  for (const QString& text : cells) row.Add(text);
  return row;
}

// Every cell, read one by one and a row at a time, as the table has it; `cols` columns and one
// more, which must read empty.
void ExpectSame(const GridRows& rows, const Table& table, int cols, const char* after) {
  ASSERT_EQ(rows.Count(), static_cast<int>(table.size())) << after;
  std::vector<QString> read(static_cast<size_t>(cols) + 1, QStringLiteral("stale"));
  for (int r = 0; r < rows.Count(); ++r) {
    rows.ReadRow(r, 0, read.data(), cols + 1);
    for (int c = 0; c <= cols; ++c) {
      const QString expected = c < cols ? table[r][c] : QString();
      ASSERT_EQ(rows.Cell(r, c), expected) << after << ": cell " << c << "," << r;
      ASSERT_EQ(read[c], expected) << after << ": row read, cell " << c << "," << r;
    }
  }
}

// Edits of every kind in a random order, checked after each against plain strings: cells set
// and emptied in any row (the row written last, and others, which leaves dead records that are
// compacted away), rows appended, whole rows replaced, the row count cut by a few or by most and
// grown again, columns dropped, and rows of another store spliced in over existing ones.
TEST(GridRows, FollowEveryEditAsPlainStringsWould) {
  const std::vector<QString> texts = Texts();
  std::mt19937 random(527);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto anyText = [&] { return texts[static_cast<size_t>(pick(static_cast<int>(texts.size())))]; };
  auto anyRow = [&](int cols) {
    std::vector<QString> cells(static_cast<size_t>(cols));
    for (QString& cell : cells) cell = pick(3) ? texts[static_cast<size_t>(pick(4))] : QString();
    return cells;
  };

  int cols = 7;
  GridRows rows;
  Table table;
  for (int step = 0; step < 3000; ++step) {
    const int kind = pick(100);
    const char* what = "";
    if (kind < 55 && !table.empty()) {
      what = "a cell set";
      // Most edits go to the last row, as a list fills up, the rest anywhere.
      const int r = pick(2) ? static_cast<int>(table.size()) - 1 : pick(static_cast<int>(table.size()));
      const int c = pick(cols);
      const QString text = anyText();
      rows.SetCell(r, c, text);
      table[r][c] = text;
    } else if (kind < 75) {
      what = "a row appended";
      const std::vector<QString> cells = anyRow(cols);
      rows.AppendRow(RowOf(cells));
      table.push_back(cells);
    } else if (kind < 80 && !table.empty()) {
      what = "a row replaced";
      const int r = pick(static_cast<int>(table.size()));
      const std::vector<QString> cells = anyRow(cols);
      rows.SetRow(r, RowOf(cells));
      table[r] = cells;
    } else if (kind < 87) {
      what = "the row count changed";
      const int n = static_cast<int>(table.size());
      const int count = pick(4) == 0 ? pick(3) : std::max(0, n + pick(9) - 6);
      rows.Resize(count);
      table.resize(static_cast<size_t>(count), std::vector<QString>(static_cast<size_t>(cols)));
    } else if (kind < 90) {
      what = "columns dropped and added";
      const int keep = pick(cols + 1);
      rows.KeepColumns(keep);
      for (auto& row : table)
        for (int c = keep; c < cols; ++c) row[c] = QString();
    } else {
      what = "rows spliced in";
      GridRows other;
      Table more;
      for (int i = pick(6) + 1; i > 0; --i) {
        more.push_back(anyRow(cols));
        other.AppendRow(RowOf(more.back()));
      }
      other.SetCell(0, 0, QStringLiteral("first"));  // an edit inside the other store
      more[0][0] = QStringLiteral("first");
      const int first = pick(static_cast<int>(table.size()) + 2);
      rows.Splice(first, std::move(other));
      EXPECT_EQ(other.Count(), 0);
      if (table.size() < first + more.size())
        table.resize(first + more.size(), std::vector<QString>(static_cast<size_t>(cols)));
      for (size_t i = 0; i < more.size(); ++i) table[first + i] = more[i];
    }
    ExpectSame(rows, table, cols, what);
    if (HasFatalFailure()) return;
  }
}

TEST(GridRows, ReadingOutsideGivesEmptyTexts) {
  GridRows rows;
  rows.Resize(2);
  rows.SetCell(1, 2, QStringLiteral("x"));
  for (auto [r, c] : {std::pair{-1, 0}, {2, 0}, {1, -1}, {1, 3}, {0, 0}})
    EXPECT_EQ(rows.Cell(r, c), QString());
  // A row read from before its first column on, and a row outside: empty where there is nothing.
  std::vector<QString> read(5, QStringLiteral("stale"));
  rows.ReadRow(1, -1, read.data(), 5);
  EXPECT_EQ(read, (std::vector<QString>{{}, {}, {}, QStringLiteral("x"), {}}));
  read.assign(2, QStringLiteral("stale"));
  rows.ReadRow(7, 0, read.data(), 2);
  EXPECT_EQ(read, (std::vector<QString>{{}, {}}));
}

// A text far larger than any block, in a row between others, edited and moved with its rows.
TEST(GridRows, ATextLargerThanABlockIsKeptWhole) {
  const QString huge(5 * 1024 * 1024, QChar(0x00E9));
  GridRows rows;
  rows.AppendRow(RowOf({QStringLiteral("1"), QStringLiteral("a")}));
  rows.AppendRow(RowOf({QStringLiteral("2"), huge, QStringLiteral("z")}));
  rows.AppendRow(RowOf({QStringLiteral("3")}));
  EXPECT_EQ(rows.Cell(1, 1), huge);
  rows.SetCell(1, 2, QStringLiteral("y"));
  rows.SetCell(0, 1, huge + huge);
  EXPECT_EQ(rows.Cell(1, 1), huge);
  EXPECT_EQ(rows.Cell(1, 2), QStringLiteral("y"));
  EXPECT_EQ(rows.Cell(0, 1), huge + huge);
  EXPECT_EQ(rows.Cell(2, 0), QStringLiteral("3"));
}

// Rows taken in bulk (as the text import gives them) behave as cells set one by one: they reach
// the view, edits after them show, a smaller bulk keeps the rows beyond it, and cells beyond the
// grid's columns never show, not even once the grid has more columns.
TEST(StringGridBulkRows, TakenRowsShowAndEditLikeCellsSetOneByOne) {
  TestApp();
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(2);
  grid.SetCell(0, 0, QStringLiteral("NO"));
  QCoreApplication::processEvents();
  QAbstractItemModel* model = grid.View()->model();
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

  GridRows rows;
  for (int k = 1; k <= 1000; ++k)
    rows.AppendRow(RowOf(
        {QString::number(k), QStringLiteral("a%1").arg(k), QStringLiteral("b"), QStringLiteral("hidden")}));
  grid.TakeRows(1, std::move(rows));
  EXPECT_EQ(grid.RowCount(), 1001);
  grid.SetCell(2, 500, QString());
  grid.SetCell(1, 1000, QStringLiteral("edited"));
  QCoreApplication::processEvents();
  // The view holds the rows on view and a few more; its scroll bar spans all the rows.
  grid.Repaint();
  QScrollBar* bar = grid.View()->verticalScrollBar();
  EXPECT_EQ(bar->maximum() + bar->pageStep(), 1000);
  grid.SetTopRow(1000);
  EXPECT_EQ(model->data(grid.ViewIndex(1, 1000)).toString(), QStringLiteral("edited"));
  grid.SetTopRow(500);
  EXPECT_EQ(model->headerData(grid.ViewIndex(1, 500).row(), Qt::Vertical).toString(), QStringLiteral("500"));
  EXPECT_EQ(grid.Cell(2, 500), QString());
  EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("NO"));
  EXPECT_FALSE(changed.isEmpty());

  GridRows fewer;
  fewer.AppendRow(RowOf({QStringLiteral("new")}));
  grid.TakeRows(2, std::move(fewer));
  EXPECT_EQ(grid.RowCount(), 1001);
  EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("new"));
  EXPECT_EQ(grid.Cell(1, 2), QString());
  EXPECT_EQ(grid.Cell(1, 3), QStringLiteral("a3"));

  grid.SetColCount(4);
  EXPECT_EQ(grid.Cell(3, 1), QString());
  std::vector<QString> read(3);
  grid.ReadRow(7, 1, read.data(), 3);
  EXPECT_EQ(read, (std::vector<QString>{QStringLiteral("a7"), QStringLiteral("b"), QString()}));

  // Beyond the most rows a grid takes: refused, the grid as it was.
  GridRows two;
  two.Resize(2);
  EXPECT_THROW(grid.TakeRows(TStringGrid::kMaxRows - 1, std::move(two)), std::length_error);
  EXPECT_EQ(grid.RowCount(), 1001);
}

}  // namespace
