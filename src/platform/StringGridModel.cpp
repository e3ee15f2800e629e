/*
 * Keeps the grid's cells in a GridRows and, apart from them, the counts the view was last told,
 * bridging the two in Publish. Setters change cells and counts, widen a dirty rectangle and call
 * the requestPublish callback once per batch. Publish then either resets the model from the
 * current counts, or resizes the window, slides it into range and signals the dirty part the
 * window holds. The view's rows are winRows_ body rows from winTop_, and PlaceWindow moves that
 * window while carrying the view's persistent indexes along.
 */
#include "StringGridModel.h"

#include <algorithm>
#include <stdexcept>

#include "StringGrid.h"

StringGridModel::StringGridModel(std::function<void()> requestPublish)
    : requestPublish_(std::move(requestPublish)) {
  // The defaults give 5 rows with one fixed, so the window starts at 4 body rows from the top.
  cells_.Resize(rows_);
  PublishedFromCurrent();
}

QString StringGridModel::Cell(int col, int row) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
  return cells_.Cell(row, col);
}

void StringGridModel::ReadRow(int row, int firstCol, QString* cells, int count) const {
  if (row < 0 || row >= rows_) row = -1;
  // Columns beyond the grid read as empty, as Cell() has them.
  const int inside = std::clamp(cols_ - firstCol, 0, std::max(count, 0));
  cells_.ReadRow(row, firstCol, cells, inside);
  for (int i = inside; i < count; ++i) cells[i].resize(0);
}

void StringGridModel::SetCell(int col, int row, const QString& text) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  cells_.SetCell(row, col, text);
  MarkDirty(row, row, col, col);
}

void StringGridModel::TakeRows(int first, GridRows&& rows) {
  first = std::max(first, 0);
  // The end is computed in long long and checked before anything changes, so a throw leaves the
  // grid as it was.
  const long long end = static_cast<long long>(first) + rows.Count();
  if (end > TStringGrid::kMaxRows) throw std::length_error("Too many rows for a grid");
  if (rows.Count() == 0) return;
  // Columns beyond the grid are dropped from the incoming rows.
  rows.KeepColumns(cols_);
  cells_.Splice(first, std::move(rows));
  // Rows are only ever added here. The whole taken range is marked dirty across every column, and
  // Publish clips the columns.
  rows_ = std::max(rows_, static_cast<int>(end));
  MarkDirty(first, static_cast<int>(end) - 1, 0, INT_MAX);
}

void StringGridModel::SetRows(int rows) {
  if (rows > TStringGrid::kMaxRows) throw std::length_error("Too many rows for a grid");
  rows = std::max(rows, 1);
  if (rows == rows_) return;
  if (rows < rows_) {
    // Rows that come back later must show empty, so the whole tail is repainted.
    MarkDirty(rows, INT_MAX, 0, INT_MAX);
  }
  cells_.Resize(rows);
  rows_ = rows;
  // A row-count change alone marks nothing dirty. Publish recomputes the body rows and fits the
  // window to them.
  RequestPublish();
}

void StringGridModel::SetCols(int cols) {
  if (cols > TStringGrid::kMaxCols) throw std::length_error("Too many columns for a grid");
  cols = std::max(cols, 1);
  if (cols == cols_) return;
  if (cols < cols_) cells_.KeepColumns(cols);
  cols_ = cols;
  // Column and fixed changes are published as a model reset, since the view's columns and headers
  // all shift.
  resetPending_ = true;
  RequestPublish();
}

void StringGridModel::SetFixed(int fixedRows, int fixedCols) {
  fixedRows = std::clamp(fixedRows, 0, 1);
  fixedCols = std::clamp(fixedCols, 0, 1);
  if (fixedRows == fixedRows_ && fixedCols == fixedCols_) return;
  fixedRows_ = fixedRows;
  fixedCols_ = fixedCols;
  resetPending_ = true;
  RequestPublish();
}

void StringGridModel::SetWindowCap(int cap) {
  cap = std::max(cap, 1);
  if (cap == winCap_) return;
  winCap_ = cap;
  // Fitting uses the published row count, so it works between publishes too.
  FitWindow();
}

bool StringGridModel::PlaceWindow(int top) {
  // Clamped so the window stays inside the body rows: with 1000 rows and a window of 64, asking
  // for 950 gives 936.
  top = std::clamp(top, 0, std::max(pubRows_ - winRows_, 0));
  if (top == winTop_) return false;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes are read after layoutAboutToBeChanged, as Qt requires. A window row r
  // becomes r + old top - new top: moving the top from 100 to 110 sends row 15 to 5 and makes row
  // 5 invalid.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    const int row = winTop_ + index.row() - top;
    to.append(row >= 0 && row < winRows_ ? createIndex(row, index.column()) : QModelIndex());
  }
  changePersistentIndexList(from, to);
  winTop_ = top;
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  return true;
}

bool StringGridModel::Publish() {
  // Cleared first, so a change made while publishing asks for the next publish again.
  publishRequested_ = false;
  if (resetPending_) {
    beginResetModel();
    PublishedFromCurrent();
    endResetModel();
    return true;
  }
  // fixedRows_ still equals the published value here, because changing it sets resetPending_.
  pubRows_ = std::max(rows_ - fixedRows_, 0);
  FitWindow();
  if (dirtyTop_ <= dirtyBottom_) {
    // In the view's rows: only what falls into the window.
    const int top = std::max(static_cast<long long>(dirtyTop_) - pubFixedRows_ - winTop_, 0LL);
    const int bottom =
        std::min(static_cast<long long>(dirtyBottom_) - pubFixedRows_ - winTop_, winRows_ - 1LL);
    const int left = std::max(dirtyLeft_ - pubFixedCols_, 0);
    const int right = std::min(static_cast<long long>(dirtyRight_) - pubFixedCols_, pubCols_ - 1LL);
    if (top <= bottom && left <= right)
      emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole});
    // A change in row 0 refreshes the whole header row. A change in column 0 refreshes only the
    // row headers the window shows.
    if (pubFixedRows_ > 0 && dirtyTop_ < pubFixedRows_ && pubCols_ > 0)
      emit headerDataChanged(Qt::Horizontal, 0, pubCols_ - 1);
    if (pubFixedCols_ > 0 && dirtyLeft_ < pubFixedCols_ && top <= bottom)
      emit headerDataChanged(Qt::Vertical, top, bottom);
  }
  ClearDirty();
  return false;
}

int StringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : winRows_; }
int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : pubCols_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return BodyCell(index.row() + winTop_, index.column());
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return pubFixedRows_ ? Cell(section + pubFixedCols_, 0) : QVariant();
  // Vertical sections are window rows, offset by the window's top and the fixed row.
  return pubFixedCols_ ? Cell(0, section + winTop_ + pubFixedRows_) : QVariant();
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StringGridModel::PublishedFromCurrent() {
  pubFixedRows_ = fixedRows_;
  pubFixedCols_ = fixedCols_;
  pubRows_ = std::max(rows_ - fixedRows_, 0);
  pubCols_ = std::max(cols_ - fixedCols_, 0);
  winRows_ = std::min(pubRows_, winCap_);
  // winRows_ never exceeds pubRows_, so the upper bound is not negative.
  winTop_ = std::clamp(winTop_, 0, pubRows_ - winRows_);
  resetPending_ = false;
  ClearDirty();
}

// The window takes as many rows as there are up to its cap, rows added or dropped at its end;
// then it slides up if the rows no longer reach down to its end.
void StringGridModel::FitWindow() {
  const int rows = std::min(pubRows_, winCap_);
  if (rows > winRows_) {
    beginInsertRows({}, winRows_, rows - 1);
    winRows_ = rows;
    endInsertRows();
  } else if (rows < winRows_) {
    beginRemoveRows({}, rows, winRows_ - 1);
    winRows_ = rows;
    endRemoveRows();
  }
  // A shorter list can leave the window past its end. With 1000 rows, top 900 and 64 rows,
  // dropping to 950 rows keeps 64 rows and moves the top to 886.
  PlaceWindow(winTop_);
}

void StringGridModel::MarkDirty(int top, int bottom, int left, int right) {
  // The dirty area is one bounding rectangle: cells at row 2 column 3 and row 10 column 1 make
  // rows 2..10 by columns 1..3.
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyRight_ = std::max(dirtyRight_, right);
  RequestPublish();
}

void StringGridModel::ClearDirty() {
  // top greater than bottom marks nothing dirty.
  dirtyTop_ = dirtyLeft_ = INT_MAX;
  dirtyBottom_ = dirtyRight_ = -1;
}

void StringGridModel::RequestPublish() {
  // The callback runs once until Publish clears the flag.
  if (publishRequested_) return;
  publishRequested_ = true;
  requestPublish_();
}
