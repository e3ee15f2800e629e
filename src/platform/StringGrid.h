#pragma once
// TStringGrid: a grid of text cells addressed by column and row, with fixed (header) rows and
// columns that stay in place while the rest scrolls. The rows' texts live in a few large blocks
// (GridRows); the view asks only for the cells it shows, so a grid of a million rows fills and
// scrolls at once and takes little more memory than its texts.
#include <QColor>
#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class GridRows;
class QTableView;
class StringGridModel;
class StringGridView;

class TStringGrid : public QWidget {
  Q_OBJECT

 public:
  // Most rows and columns a grid takes; asking for more raises std::length_error.
  static constexpr int kMaxRows = 10000000;
  static constexpr int kMaxCols = 10000;

  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  // Cells[col][row]. Reading outside the grid gives an empty text; writing there does nothing.
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  // Cells[firstCol .. firstCol + count - 1][row] into `cells`, whose storage is reused: for reading
  // many rows without making a string a cell (an export).
  void ReadRow(int row, int firstCol, QString* cells, int count) const;
  // The rows from `firstRow` on become `rows`' rows, taken over without copying; the grid grows to
  // hold them. For filling a grid with many rows at once (a text import).
  void TakeRows(int firstRow, GridRows&& rows);

  // A smaller count drops the rows (columns) beyond it, a larger one adds empty ones.
  int RowCount() const;
  void SetRowCount(int rows);
  int ColCount() const;
  void SetColCount(int cols);

  // 0 or 1: the first row (column) shown as headers, grey unless FixedColor says otherwise.
  int FixedRows() const;
  void SetFixedRows(int rows);
  int FixedCols() const;
  void SetFixedCols(int cols);
  QColor FixedColor() const;
  void SetFixedColor(const QColor& color);

  // The first scrolling row on view, counted in grid rows (the fixed row is row 0).
  int TopRow() const;
  void SetTopRow(int row);
  // Scrolling rows fully on view, at most as many as there are from TopRow on.
  int VisibleRowCount() const;

  // Setting the default column width gives every column that width.
  int DefaultColWidth() const;
  void SetDefaultColWidth(int width);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);

  // The current cell's row (column), in grid rows (columns).
  int Row() const;
  void SetRow(int row);
  int Col() const;

  // Selection and sizing options: whole rows, ranges of cells, column widths by dragging.
  void SetRowSelect(bool on);
  void SetRangeSelect(bool on);
  void SetColSizing(bool on);

  // Brings the view up to date and paints it now, not at the next turn of the event loop.
  void Repaint();

  QTableView* View() const;
  // The view's index of a cell; invalid when the view does not hold the cell's row (it holds the
  // rows on view and a few more) or the cell is a fixed one.
  QModelIndex ViewIndex(int col, int row) const;

 signals:
  // The user clicked a cell or moved the current cell with the keyboard.
  void Click();

 private:
  void ApplyGeometry();
  void ApplyFixedStyle();
  void BringViewUpToDate();
  void OnCurrentChanged();
  bool eventFilter(QObject* watched, QEvent* event) override;

  StringGridModel* model_ = nullptr;  // owned by the view
  StringGridView* view_ = nullptr;
  QWidget* corner_ = nullptr;
  QColor fixedColor_;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;
  bool programmatic_ = false;
  std::pair<int, int> currentAtPress_{-1, 0};  // body row and view column
};
