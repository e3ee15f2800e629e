#include "StringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <stdexcept>

#include "GridRows.h"

// The cells and, apart from them, what the view has been told so far. Changes reach the view in
// one batch at the next turn of the event loop (or when the grid needs the view current), so
// filling many cells or adding rows one at a time costs one notification, not one per change.
class StringGridModel : public QAbstractTableModel {
 public:
  explicit StringGridModel(std::function<void()> requestPublish)
      : requestPublish_(std::move(requestPublish)) {
    cells_.Resize(rows_);
    PublishedFromCurrent();
  }

  QString Cell(int col, int row) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    return cells_.Cell(row, col);
  }

  void ReadRow(int row, int firstCol, QString* cells, int count) const {
    if (row < 0 || row >= rows_) row = -1;
    // Columns beyond the grid read as empty, as Cell() has them.
    const int inside = std::clamp(cols_ - firstCol, 0, std::max(count, 0));
    cells_.ReadRow(row, firstCol, cells, inside);
    for (int i = inside; i < count; ++i) cells[i].resize(0);
  }

  void SetCell(int col, int row, const QString& text) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    cells_.SetCell(row, col, text);
    MarkDirty(row, row, col, col);
  }

  void TakeRows(int first, GridRows&& rows) {
    first = std::max(first, 0);
    const long long end = static_cast<long long>(first) + rows.Count();
    if (end > TStringGrid::kMaxRows) throw std::length_error("Too many rows for a grid");
    if (rows.Count() == 0) return;
    rows.KeepColumns(cols_);
    cells_.Splice(first, std::move(rows));
    rows_ = std::max(rows_, static_cast<int>(end));
    MarkDirty(first, static_cast<int>(end) - 1, 0, INT_MAX);
  }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }

  void SetRows(int rows) {
    if (rows > TStringGrid::kMaxRows) throw std::length_error("Too many rows for a grid");
    rows = std::max(rows, 1);
    if (rows == rows_) return;
    if (rows < rows_) {
      // Rows that come back later must show empty, so the whole tail is repainted.
      MarkDirty(rows, INT_MAX, 0, INT_MAX);
    }
    cells_.Resize(rows);
    rows_ = rows;
    RequestPublish();
  }

  void SetCols(int cols) {
    if (cols > TStringGrid::kMaxCols) throw std::length_error("Too many columns for a grid");
    cols = std::max(cols, 1);
    if (cols == cols_) return;
    if (cols < cols_) cells_.KeepColumns(cols);
    cols_ = cols;
    resetPending_ = true;
    RequestPublish();
  }

  void SetFixed(int fixedRows, int fixedCols) {
    fixedRows = std::clamp(fixedRows, 0, 1);
    fixedCols = std::clamp(fixedCols, 0, 1);
    if (fixedRows == fixedRows_ && fixedCols == fixedCols_) return;
    fixedRows_ = fixedRows;
    fixedCols_ = fixedCols;
    resetPending_ = true;
    RequestPublish();
  }

  bool PublishPending() const { return publishRequested_; }

  // The view holds a window of the published body rows: WindowRows() of them from WindowTop() on,
  // at most the cap it asks for. Its own rows are the window's.
  int BodyRows() const { return pubRows_; }
  int WindowTop() const { return winTop_; }
  int WindowRows() const { return winRows_; }
  bool InWindow(int bodyRow) const { return bodyRow >= winTop_ && bodyRow < winTop_ + winRows_; }

  void SetWindowCap(int cap) {
    cap = std::max(cap, 1);
    if (cap == winCap_) return;
    winCap_ = cap;
    FitWindow();
  }

  // Slides the window as close to `top` as the rows allow. Indexes the view keeps follow their
  // rows; those whose row leaves the window become invalid. True when the window moved.
  bool PlaceWindow(int top) {
    top = std::clamp(top, 0, std::max(pubRows_ - winRows_, 0));
    if (top == winTop_) return false;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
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

  // Tells the view everything that changed since the last time; true when the columns or the
  // fixed rows and columns changed (the view was reset and needs its sizes again).
  bool Publish() {
    publishRequested_ = false;
    if (resetPending_) {
      beginResetModel();
      PublishedFromCurrent();
      endResetModel();
      return true;
    }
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
      if (pubFixedRows_ > 0 && dirtyTop_ < pubFixedRows_ && pubCols_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, pubCols_ - 1);
      if (pubFixedCols_ > 0 && dirtyLeft_ < pubFixedCols_ && top <= bottom)
        emit headerDataChanged(Qt::Vertical, top, bottom);
    }
    ClearDirty();
    return false;
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : winRows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : pubCols_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.column() + pubFixedCols_, index.row() + winTop_ + pubFixedRows_);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return pubFixedRows_ ? Cell(section + pubFixedCols_, 0) : QVariant();
    return pubFixedCols_ ? Cell(0, section + winTop_ + pubFixedRows_) : QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // Grid rows and columns <-> the view's (which leave out the fixed ones).
  int PublishedFixedRows() const { return pubFixedRows_; }
  int PublishedFixedCols() const { return pubFixedCols_; }

 private:
  void PublishedFromCurrent() {
    pubFixedRows_ = fixedRows_;
    pubFixedCols_ = fixedCols_;
    pubRows_ = std::max(rows_ - fixedRows_, 0);
    pubCols_ = std::max(cols_ - fixedCols_, 0);
    winRows_ = std::min(pubRows_, winCap_);
    winTop_ = std::clamp(winTop_, 0, pubRows_ - winRows_);
    resetPending_ = false;
    ClearDirty();
  }

  // The window takes as many rows as there are up to its cap, rows added or dropped at its end;
  // then it slides up if the rows no longer reach down to its end.
  void FitWindow() {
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
    PlaceWindow(winTop_);
  }

  void MarkDirty(int top, int bottom, int left, int right) {
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyRight_ = std::max(dirtyRight_, right);
    RequestPublish();
  }

  void ClearDirty() {
    dirtyTop_ = dirtyLeft_ = INT_MAX;
    dirtyBottom_ = dirtyRight_ = -1;
  }

  void RequestPublish() {
    if (publishRequested_) return;
    publishRequested_ = true;
    requestPublish_();
  }

  std::function<void()> requestPublish_;
  int rows_ = 5, cols_ = 5, fixedRows_ = 1, fixedCols_ = 1;
  GridRows cells_;

  int pubRows_ = 0, pubCols_ = 0, pubFixedRows_ = 1, pubFixedCols_ = 1;
  int winTop_ = 0, winRows_ = 0, winCap_ = 64;
  bool resetPending_ = false;
  bool publishRequested_ = false;
  int dirtyTop_ = INT_MAX, dirtyBottom_ = -1, dirtyLeft_ = INT_MAX, dirtyRight_ = -1;
};

// ---------------------------------------------------------------------------------------------

// The view of a grid. Qt's table view keeps a record per row in its row header, filled when the
// rows arrive and summed on the first layout: a view of every row of a long list costs time in the
// row count at each reset and first paint. This view holds a window of the rows instead, a few more
// than fit on screen, and does the vertical scrolling itself:
// - its vertical scroll bar counts the whole list (range, page step and value in rows, as Qt's
//   per-item scrolling has them), so the bar looks and moves as it would; a new value slides the
//   window and sets the row header's offset instead of scrolling Qt's rows;
// - the current cell, the selection and its anchor are kept here in the list's rows; the
//   selection model shows the part of them that falls into the window;
// - the few places where Qt works with rows beyond the screen are taken over: moving the cursor
//   with the keys, scrolling a cell into view and selecting a rectangle from the anchor.
// The rest (painting, the mouse, the wheel, the rules of which key or click selects what) stays
// Qt's, on the rows in the window, where Qt's rows and the list's agree. A list that fits into the
// window lies in it whole, its rows the view's rows.
// Whole rows at the end too: at the end of its scroll bar Qt lines the last row up with the bottom
// edge, which leaves the top row half hidden under the header whenever the rows do not fill the
// height exactly; here the top row sits whole below the header, the space below the last row blank.
class StringGridView : public QTableView {
 public:
  // A cell in the list's body rows (the fixed row left out) and the view's columns.
  struct GridCell {
    int row = -1, col = 0;  // row -1: none
    bool operator==(const GridCell& other) const { return row == other.row && col == other.col; }
  };

  using QTableView::QTableView;

  void SetGridModel(StringGridModel* model) {
    model_ = model;
    setModel(model);
  }

  bool Syncing() const { return syncing_ > 0; }
  // Runs what changes the model behind the view's back: what Qt's selection model does to the
  // window's rows meanwhile is not taken for the user's doing (Published() follows).
  template <class Change>
  void Quietly(Change&& change) {
    const SyncScope quiet(syncing_);
    change();
  }
  GridCell Current() const { return current_; }
  GridCell CellOf(const QModelIndex& index) const {
    return index.isValid() ? GridCell{model_->WindowTop() + index.row(), index.column()} : GridCell{};
  }
  QModelIndex IndexOf(int row, int col) const {
    return model_->InWindow(row) ? model_->index(row - model_->WindowTop(), col) : QModelIndex();
  }

  // Makes a cell current as setCurrentIndex does, selecting and scrolling included.
  void SetCurrentCell(int row, int col) {
    BringIntoWindow(row);
    setCurrentIndex(IndexOf(row, col));
    SyncWindow();
  }

  // What Qt's selection model does to its rows when rows are dropped or the model is reset, done
  // to the rows kept here; then the view follows the grid's new row count.
  void Published(int rowsBefore, bool reset) {
    const int rows = model_->BodyRows();
    bool currentMoved = false;
    if (reset) {
      current_ = {};
      anchor_.reset();
      selection_ = {};
    } else if (rows < rowsBefore) {
      if (current_.row >= rows) {
        current_ = rows > 0 ? GridCell{rows - 1, current_.col} : GridCell{};
        currentMoved = current_.row >= 0;
      }
      if (anchor_ && anchor_->row >= rows) anchor_.reset();
      selection_.bottom = std::min(selection_.bottom, rows - 1);
      if (selection_.Empty()) selection_ = {};
    }
    if (rows != rowsBefore) scheduleDelayedItemsLayout();
    SyncWindow(true);
    if (currentMoved && isVisible()) {
      ScrollToRow(current_.row, EnsureVisible);
      SyncWindow();
    }
  }

 protected:
  void updateGeometries() override {
    if (!model_) return QTableView::updateGeometries();
    // Enough rows for the tallest the viewport can be, the row above the top one and room to
    // scroll by some pages before the window has to move.
    model_->SetWindowCap(std::max(height() / RowHeight() + 3, 0) + 2 * kSpareRows);
    const int top = top_;
    {
      const SyncScope quiet(syncing_);
      QTableView::updateGeometries();
    }
    SetScrollRange(top);
  }

  void scrollContentsBy(int dx, int dy) override {
    QTableView::scrollContentsBy(dx, 0);
    if (dy == 0 || syncing_ || !model_) return;
    top_ = verticalScrollBar()->value();
    SyncWindow();
  }

  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    if (syncing_ || !model_ || !index.isValid()) return;
    const GridCell cell = CellOf(index);
    ScrollToRow(cell.row, hint);
    SyncWindow();
    // Qt's own scrolling for the columns; the row is on view by now.
    const SyncScope quiet(syncing_);
    QTableView::scrollTo(IndexOf(cell.row, cell.col),
                         hint == PositionAtCenter ? PositionAtCenter : EnsureVisible);
    verticalScrollBar()->setValue(top_);
  }

  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const int rows = model_->BodyRows(), cols = model_->columnCount();
    if (rows == 0 || cols == 0) return {};
    if (current_.row < 0) {
      BringIntoWindow(0);
      return IndexOf(0, 0);
    }
    // A current cell outside the window is still current: Qt, not seeing it, would pick another.
    if (inFocusIn_) return {};
    int row = std::min(current_.row, rows - 1), col = std::min(current_.col, cols - 1);
    const bool control = modifiers & Qt::ControlModifier;
    switch (action) {
      case MoveUp:
        row = std::max(row - 1, 0);
        break;
      case MoveDown:
        row = std::min(row + 1, rows - 1);
        break;
      case MoveLeft:
        col = std::max(col - 1, 0);
        break;
      case MoveRight:
        col = std::min(col + 1, cols - 1);
        break;
      case MoveNext:
        if (++col == cols) col = 0, row = row == rows - 1 ? 0 : row + 1;
        break;
      case MovePrevious:
        if (--col < 0) col = cols - 1, row = row == 0 ? rows - 1 : row - 1;
        break;
      case MoveHome:
        col = 0;
        if (control) row = 0;
        break;
      case MoveEnd:
        col = cols - 1;
        if (control) row = rows - 1;
        break;
      case MovePageUp: {
        // From the bottom of the current cell a viewport up, as Qt pages.
        const int cellBottom = RowY(row) + RowHeight() - (showGrid() ? 1 : 0) - 1;
        row = std::max(RowAtY(static_cast<long long>(cellBottom) - viewport()->height()), 0);
        break;
      }
      case MovePageDown: {
        const int below = RowAtY(static_cast<long long>(RowY(row)) + viewport()->height());
        row = below < 0 ? rows - 1 : below;
        break;
      }
    }
    BringIntoWindow(row);
    return IndexOf(row, col);
  }

  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // Where Qt takes its anchor for extending a selection, the anchor is taken here, in list rows.
    const QEvent::Type type = event ? event->type() : QEvent::None;
    if (!syncing_ && (type == QEvent::None || type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
      if (!(flags & QItemSelectionModel::Current))
        anchor_ = index.isValid() ? std::optional<GridCell>(CellOf(index)) : std::nullopt;
      else if (!anchor_ && current_.row >= 0)
        anchor_ = current_;
    }
    return flags;
  }

  // Qt's rectangle runs from the anchor to the cell under its other corner (or is one point).
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
    const GridCell end = CellAt(rect.bottomRight());
    const GridCell start = rect.topLeft() == rect.bottomRight() ? end
                           : anchor_                            ? *anchor_
                                                                : CellAt(rect.topLeft());
    if (start.row < 0 || end.row < 0 || start.col < 0 || end.col < 0) return;
    Range range{std::min(start.row, end.row), std::min(start.col, end.col), std::max(start.row, end.row),
                std::max(start.col, end.col)};
    if (command & QItemSelectionModel::Rows) range.left = 0, range.right = model_->columnCount() - 1;
    if (command & QItemSelectionModel::Deselect)
      selection_ = {};
    else if (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle))
      selection_ = range;
    else if (command & QItemSelectionModel::Clear)
      selection_ = {};
    else
      return;
    const SyncScope quiet(syncing_);
    ShowState();
  }

  // A drag that leaves the viewport goes on over the rows beyond it, as it did with every row in
  // the view: the window holds the row under the mouse until the event is done.
  QModelIndex indexAt(const QPoint& point) const override {
    if (!model_) return QTableView::indexAt(point);
    const GridCell cell = CellAt(point);
    if (cell.row < 0 || cell.col < 0) return {};
    const_cast<StringGridView*>(this)->BringIntoWindow(cell.row);
    return IndexOf(cell.row, cell.col);
  }

  void selectAll() override {
    const SelectionMode mode = selectionMode();
    if (mode == SingleSelection || mode == NoSelection || !model_) return;
    if (model_->BodyRows() == 0 || model_->columnCount() == 0) return;
    selection_ = {0, 0, model_->BodyRows() - 1, model_->columnCount() - 1};
    const SyncScope quiet(syncing_);
    ShowState();
  }

  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (!syncing_ && model_) current_ = CellOf(current);
    QTableView::currentChanged(current, previous);
  }

  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    if (!syncing_ && model_) TakeSelection();
    QTableView::selectionChanged(selected, deselected);
  }

  void focusInEvent(QFocusEvent* event) override {
    inFocusIn_ = current_.row >= 0;
    QTableView::focusInEvent(event);
    inFocusIn_ = false;
  }

  // After moving the cursor the window may hold the cell moved to rather than the rows on view;
  // it goes back once the event that moved the cursor is done.
  bool event(QEvent* event) override {
    return Handling([&] { return QTableView::event(event); });
  }

  bool viewportEvent(QEvent* event) override {
    return Handling([&] { return QTableView::viewportEvent(event); });
  }

 private:
  static constexpr int kSpareRows = 64;

  // While one lives, the view is brought in line with the state kept here: what Qt then does to
  // the current cell, the selection and the scroll bar is not the user's doing.
  class SyncScope {
   public:
    explicit SyncScope(int& depth) : depth_(depth) { ++depth_; }
    ~SyncScope() { --depth_; }
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

   private:
    int& depth_;
  };

  // Handles an event; once the outermost one is done, a window moved for the cursor goes back to
  // the rows on view.
  template <class Handler>
  bool Handling(Handler&& handle) {
    ++eventDepth_;
    const bool done = handle();
    --eventDepth_;
    if (displaced_ && !syncing_ && eventDepth_ == 0) SyncWindow();
    return done;
  }

  struct Range {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool Empty() const { return bottom < top || right < left; }
  };

  int RowHeight() const { return std::max(verticalHeader()->defaultSectionSize(), 1); }

  // The viewport's y of a row, and the row at a viewport's y (-1 outside the rows), as the view
  // had them with every row: the top row at 0, whatever the window holds for the moment.
  int RowY(int row) const {
    const long long y = static_cast<long long>(row - top_) * RowHeight();
    return static_cast<int>(std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2));
  }
  int RowAtY(long long y) const {
    const long long h = RowHeight();
    const long long row = top_ + (y >= 0 ? y / h : -((-y + h - 1) / h));
    return row >= 0 && row < model_->BodyRows() ? static_cast<int>(row) : -1;
  }
  GridCell CellAt(const QPoint& point) const {
    const int row = RowAtY(point.y());
    return {row, row < 0 ? -1 : horizontalHeader()->logicalIndexAt(point.x())};
  }

  // Range and page step in rows as Qt's per-item scrolling sets them for all the rows.
  void SetScrollRange(int top) {
    const int rows = model_->BodyRows(), h = RowHeight();
    QSize size = viewport()->size();
    const QSize most = maximumViewportSize();
    if (most.width() >= horizontalHeader()->length() && most.height() >= static_cast<long long>(rows) * h)
      size = most;
    const int fit = std::max(std::min(rows, size.height() / h), 1);
    QScrollBar* bar = verticalScrollBar();
    {
      const SyncScope quiet(syncing_);
      bar->setRange(0, rows - fit);
      bar->setPageStep(fit);
      bar->setSingleStep(1);
      bar->setValue(top);
    }
    top_ = bar->value();
    if (!displaced_) SyncWindow();
  }

  // The rows Qt works on next must be in the window; the window goes back to the rows on view
  // before anything is painted.
  void BringIntoWindow(int row) {
    if (model_->InWindow(row)) return;
    displaced_ = true;
    const SyncScope quiet(syncing_);
    model_->PlaceWindow(row - model_->WindowRows() / 2);
    ShowState();  // Qt compares the cell it is given with the current one
  }

  // The window holds the row above the top one, the rows on view and two below (so that the rows
  // on view are never the header's first or last section, unless they are the list's), moved only
  // when they leave it, then with as many spare rows above them as below; the header's offset on
  // the top row; the state shown.
  void SyncWindow(bool showState = false) {
    const SyncScope quiet(syncing_);
    const int first = top_ - 1, span = viewport()->height() / RowHeight() + 4;
    const int top = model_->WindowTop(), rows = model_->WindowRows();
    bool moved = false;
    if (first < top || first + span > top + rows)
      moved = model_->PlaceWindow(first - std::max(rows - span, 0) / 2);
    const int offset = (top_ - model_->WindowTop()) * RowHeight();
    if (moved || verticalHeader()->offset() != offset) {
      verticalHeader()->setOffset(offset);
      viewport()->update();
    }
    if (moved || showState || displaced_) ShowState();
    displaced_ = false;
  }

  void ShowState() {
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = current_.row >= 0 ? IndexOf(current_.row, current_.col) : QModelIndex();
    if (selection->currentIndex() != current)
      selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    QItemSelection shown;
    const int top = std::max(selection_.top, model_->WindowTop());
    const int bottom = std::min(selection_.bottom, model_->WindowTop() + model_->WindowRows() - 1);
    const int right = std::min(selection_.right, model_->columnCount() - 1);
    if (!selection_.Empty() && top <= bottom && selection_.left <= right)
      shown.select(model_->index(top - model_->WindowTop(), selection_.left),
                   model_->index(bottom - model_->WindowTop(), right));
    if (selection->selection() != shown) selection->select(shown, QItemSelectionModel::ClearAndSelect);
  }

  // A selection Qt made itself, within the window (a click, a key without Shift).
  void TakeSelection() {
    const QItemSelection shown = selectionModel()->selection();
    if (shown.isEmpty()) {
      selection_ = {};
      return;
    }
    Range range{INT_MAX, INT_MAX, -1, -1};
    for (const QItemSelectionRange& part : shown) {
      range.top = std::min(range.top, part.top());
      range.left = std::min(range.left, part.left());
      range.bottom = std::max(range.bottom, part.bottom());
      range.right = std::max(range.right, part.right());
    }
    range.top += model_->WindowTop();
    range.bottom += model_->WindowTop();
    selection_ = range;
  }

  void ScrollToRow(int row, ScrollHint hint) {
    // Qt's per-item rules, in list rows.
    const int h = RowHeight(), height = viewport()->height();
    const long long y = static_cast<long long>(row - top_) * h;
    if (y < 0 || h > height) {
      if (hint == EnsureVisible) hint = PositionAtTop;
    } else if (y + h > height) {
      if (hint == EnsureVisible) hint = PositionAtBottom;
    }
    if (hint == EnsureVisible) return;
    int top = row;
    if (hint == PositionAtBottom || hint == PositionAtCenter) {
      const int space = hint == PositionAtCenter ? height / 2 : height;
      top -= std::min(row, space >= h ? space / h - 1 : 0);
    }
    verticalScrollBar()->setValue(top);
  }

  StringGridModel* model_ = nullptr;
  int top_ = 0;  // the first body row on view, the scroll bar's value
  GridCell current_;
  mutable std::optional<GridCell> anchor_;
  Range selection_;
  int syncing_ = 0;         // > 0 while the view is brought in line with the state kept here
  bool displaced_ = false;  // the window holds a cell Qt is moving to, not the rows on view
  int eventDepth_ = 0;
  bool inFocusIn_ = false;
};

namespace {
// A header whose thickness the grid fixes. The view asks for the header's size hint each time it
// lays itself out, and Qt's hint measures the texts of up to two hundred sections (shaping each),
// only for the fixed thickness to win over it; here a fixed thickness is the hint.
class FixedThicknessHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

  QSize sizeHint() const override {
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
      return {minimumWidth(), defaultSectionSize()};
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
      return {defaultSectionSize(), minimumHeight()};
    return QHeaderView::sizeHint();
  }
};
}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent), fixedColor_(QColor(0xF0, 0xF0, 0xF0)) {
  view_ = new StringGridView(this);
  view_->setHorizontalHeader(new FixedThicknessHeader(Qt::Horizontal, view_));
  view_->setVerticalHeader(new FixedThicknessHeader(Qt::Vertical, view_));
  model_ = new StringGridModel([this] {
    QMetaObject::invokeMethod(
        this, [this] { BringViewUpToDate(); }, Qt::QueuedConnection);
  });
  model_->setParent(view_);
  view_->SetGridModel(model_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setWordWrap(false);
  view_->setTextElideMode(Qt::ElideNone);
  view_->setCornerButtonEnabled(false);

  for (QHeaderView* header : {view_->horizontalHeader(), view_->verticalHeader()}) {
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  // Widths dragged by the user are the grid's widths from then on.
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (programmatic_) return;
    const size_t col = static_cast<size_t>(section + model_->PublishedFixedCols());
    if (col < colWidths_.size()) colWidths_[col] = size;
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { OnCurrentChanged(); });
  // A click on the cell that already is the current one moves nothing, yet it is a click.
  view_->viewport()->installEventFilter(this);
  connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    const StringGridView::GridCell cell = view_->CellOf(index);
    if (cell.row == currentAtPress_.first && cell.col == currentAtPress_.second) emit Click();
  });

  // The top-left fixed cell sits where the view keeps its corner button; it is painted as a cell.
  corner_ = view_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_) corner_->installEventFilter(this);

  // The sizes are the grid's own from here on, whatever font or style the headers get later
  // (ApplyGeometry sets them again only when they change).
  view_->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
  view_->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
  colWidths_.assign(model_->Cols(), defaultColWidth_);
  ApplyFixedStyle();
  ApplyGeometry();
}

TStringGrid::~TStringGrid() = default;

QTableView* TStringGrid::View() const { return view_; }

QString TStringGrid::Cell(int col, int row) const { return model_->Cell(col, row); }
void TStringGrid::SetCell(int col, int row, const QString& text) { model_->SetCell(col, row, text); }
void TStringGrid::ReadRow(int row, int firstCol, QString* cells, int count) const {
  model_->ReadRow(row, firstCol, cells, count);
}
void TStringGrid::TakeRows(int firstRow, GridRows&& rows) { model_->TakeRows(firstRow, std::move(rows)); }

int TStringGrid::RowCount() const { return model_->Rows(); }
void TStringGrid::SetRowCount(int rows) { model_->SetRows(rows); }
int TStringGrid::ColCount() const { return model_->Cols(); }

void TStringGrid::SetColCount(int cols) {
  model_->SetCols(cols);
  colWidths_.resize(model_->Cols(), defaultColWidth_);
}

int TStringGrid::FixedRows() const { return model_->FixedRows(); }
void TStringGrid::SetFixedRows(int rows) { model_->SetFixed(rows, model_->FixedCols()); }
int TStringGrid::FixedCols() const { return model_->FixedCols(); }
void TStringGrid::SetFixedCols(int cols) { model_->SetFixed(model_->FixedRows(), cols); }

QColor TStringGrid::FixedColor() const { return fixedColor_; }

void TStringGrid::SetFixedColor(const QColor& color) {
  fixedColor_ = color;
  ApplyFixedStyle();
}

int TStringGrid::TopRow() const { return view_->verticalScrollBar()->value() + model_->PublishedFixedRows(); }

void TStringGrid::SetTopRow(int row) {
  BringViewUpToDate();
  view_->doItemsLayout();  // the scroll range must know about rows added since the last paint
  view_->verticalScrollBar()->setValue(std::max(row - model_->PublishedFixedRows(), 0));
}

int TStringGrid::VisibleRowCount() const {
  const int fit = view_->viewport()->height() / std::max(defaultRowHeight_, 1);
  return std::max(std::min(fit, RowCount() - TopRow()), 0);
}

int TStringGrid::DefaultColWidth() const { return defaultColWidth_; }

void TStringGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = std::max(width, 1);
  colWidths_.assign(colWidths_.size(), defaultColWidth_);
  ApplyGeometry();
}

int TStringGrid::ColWidths(int col) const {
  return col >= 0 && col < static_cast<int>(colWidths_.size()) ? colWidths_[col] : defaultColWidth_;
}

void TStringGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= static_cast<int>(colWidths_.size())) return;
  colWidths_[col] = std::max(width, 1);
  ApplyGeometry();
}

int TStringGrid::DefaultRowHeight() const { return defaultRowHeight_; }

void TStringGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = std::max(height, 1);
  ApplyGeometry();
}

int TStringGrid::Row() const {
  const StringGridView::GridCell current = view_->Current();
  return (current.row >= 0 ? current.row : 0) + model_->PublishedFixedRows();
}

int TStringGrid::Col() const {
  const StringGridView::GridCell current = view_->Current();
  return (current.row >= 0 ? current.col : 0) + model_->PublishedFixedCols();
}

QModelIndex TStringGrid::ViewIndex(int col, int row) const {
  return view_->IndexOf(row - model_->PublishedFixedRows(), col - model_->PublishedFixedCols());
}

void TStringGrid::SetRow(int row) {
  BringViewUpToDate();
  const int bodyRow = row - model_->PublishedFixedRows(), col = Col() - model_->PublishedFixedCols();
  if (bodyRow < 0 || bodyRow >= model_->BodyRows() || col < 0 || col >= model_->columnCount()) return;
  programmatic_ = true;
  view_->SetCurrentCell(bodyRow, col);
  programmatic_ = false;
}

void TStringGrid::SetRowSelect(bool on) {
  view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TStringGrid::SetRangeSelect(bool on) {
  view_->setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

void TStringGrid::SetColSizing(bool on) {
  view_->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TStringGrid::Repaint() {
  BringViewUpToDate();
  view_->doItemsLayout();
  view_->viewport()->repaint();
  view_->horizontalHeader()->viewport()->repaint();
  view_->verticalHeader()->viewport()->repaint();
  if (corner_) corner_->repaint();
}

void TStringGrid::BringViewUpToDate() {
  if (!model_->PublishPending()) return;
  programmatic_ = true;
  const int rowsBefore = model_->BodyRows();
  bool reset = false;
  view_->Quietly([&] { reset = model_->Publish(); });
  view_->Published(rowsBefore, reset);
  programmatic_ = false;
  if (reset) ApplyGeometry();
  if (corner_) corner_->update();
}

void TStringGrid::ApplyGeometry() {
  const bool wasProgrammatic = programmatic_;
  programmatic_ = true;
  QHeaderView* columns = view_->horizontalHeader();
  QHeaderView* rows = view_->verticalHeader();
  const int fixedRows = model_->PublishedFixedRows();
  const int fixedCols = model_->PublishedFixedCols();

  columns->setVisible(fixedRows > 0);
  columns->setFixedHeight(defaultRowHeight_);
  // Setting a default size visits every section, a million of them in a large list, even when the
  // size stays: it is set only when it changes.
  if (columns->defaultSectionSize() != defaultColWidth_) columns->setDefaultSectionSize(defaultColWidth_);
  rows->setVisible(fixedCols > 0);
  if (rows->defaultSectionSize() != defaultRowHeight_) rows->setDefaultSectionSize(defaultRowHeight_);
  rows->setFixedWidth(fixedCols > 0 ? ColWidths(0) : 0);
  for (int c = fixedCols; c < static_cast<int>(colWidths_.size()); ++c)
    if (columns->sectionSize(c - fixedCols) != colWidths_[c])
      columns->resizeSection(c - fixedCols, colWidths_[c]);
  programmatic_ = wasProgrammatic;
}

void TStringGrid::ApplyFixedStyle() {
  // Through the palette, not a style sheet: a style sheet would cut the headers off from the
  // grid's font.
  for (QWidget* fixed : {static_cast<QWidget*>(view_->horizontalHeader()),
                         static_cast<QWidget*>(view_->verticalHeader()), corner_}) {
    if (!fixed) continue;
    QPalette palette = fixed->palette();
    palette.setColor(QPalette::Button, fixedColor_);
    palette.setColor(QPalette::Window, view_->palette().color(QPalette::Base));
    fixed->setPalette(palette);
  }
}

void TStringGrid::OnCurrentChanged() {
  if (!programmatic_ && !view_->Syncing()) emit Click();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress)
    currentAtPress_ = {view_->Current().row, view_->Current().col};
  if (watched == corner_ && event->type() == QEvent::Paint) {
    QPainter painter(corner_);
    QStyleOptionHeader option;
    option.initFrom(corner_);
    // The view keeps its corner button disabled (it would select all); the cell is not greyed.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = model_->Cell(0, 0);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    corner_->style()->drawControl(QStyle::CE_Header, &option, &painter, corner_);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
