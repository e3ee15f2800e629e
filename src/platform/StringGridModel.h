#pragma once
// The cells of a TStringGrid and, apart from them, what its view has been told so far. Changes
// reach the view in one batch at the next turn of the event loop (or when the grid needs the view
// current), so filling many cells or adding rows one at a time costs one notification, not one per
// change.
//
// The view holds a window of the published body rows (the rows below the fixed one): its rows
// are the window's, so whatever asks the view's model about rows sees that window only. The grid
// and its view read the whole list through Cell() and ReadRow().
#include <QAbstractTableModel>
#include <QString>
#include <climits>
#include <functional>

#include "GridRows.h"

class StringGridModel : public QAbstractTableModel {
 public:
  explicit StringGridModel(std::function<void()> requestPublish);

  // Cells in grid rows and columns, fixed ones included; outside the grid an empty text.
  QString Cell(int col, int row) const;
  void ReadRow(int row, int firstCol, QString* cells, int count) const;
  void SetCell(int col, int row, const QString& text);
  void TakeRows(int first, GridRows&& rows);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  void SetRows(int rows);
  void SetCols(int cols);
  void SetFixed(int fixedRows, int fixedCols);

  bool PublishPending() const { return publishRequested_; }
  // Tells the view everything that changed since the last time; true when the columns or the
  // fixed rows and columns changed (the view was reset and needs its sizes again).
  bool Publish();

  // The view's rows and columns leave out the fixed ones, as published.
  int PublishedFixedRows() const { return pubFixedRows_; }
  int PublishedFixedCols() const { return pubFixedCols_; }
  int BodyRows() const { return pubRows_; }
  // A published body cell's text.
  QString BodyCell(int row, int col) const { return Cell(col + pubFixedCols_, row + pubFixedRows_); }

  // The window: WindowRows() body rows from WindowTop() on, at most the cap the view asks for.
  int WindowTop() const { return winTop_; }
  int WindowRows() const { return winRows_; }
  bool InWindow(int bodyRow) const { return bodyRow >= winTop_ && bodyRow < winTop_ + winRows_; }
  void SetWindowCap(int cap);
  // Slides the window as close to `top` as the rows allow. Indexes the view keeps follow their
  // rows; those whose row leaves the window become invalid. True when the window moved.
  bool PlaceWindow(int top);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void PublishedFromCurrent();
  void FitWindow();
  void MarkDirty(int top, int bottom, int left, int right);
  void ClearDirty();
  void RequestPublish();

  std::function<void()> requestPublish_;
  int rows_ = 5, cols_ = 5, fixedRows_ = 1, fixedCols_ = 1;
  GridRows cells_;

  int pubRows_ = 0, pubCols_ = 0, pubFixedRows_ = 1, pubFixedCols_ = 1;
  int winTop_ = 0, winRows_ = 0, winCap_ = 64;
  bool resetPending_ = false;
  bool publishRequested_ = false;
  int dirtyTop_ = INT_MAX, dirtyBottom_ = -1, dirtyLeft_ = INT_MAX, dirtyRight_ = -1;
};
