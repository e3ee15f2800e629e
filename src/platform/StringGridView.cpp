#include "StringGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "StringGridAccessible.h"
#include "StringGridModel.h"

StringGridView::StringGridView(QWidget* parent) : QTableView(parent) { StringGridAccessible::Install(); }

void StringGridView::SetGridModel(StringGridModel* model) {
  model_ = model;
  setModel(model);
}

StringGridView::GridCell StringGridView::CellOf(const QModelIndex& index) const {
  return index.isValid() ? GridCell{model_->WindowTop() + index.row(), index.column()} : GridCell{};
}

QModelIndex StringGridView::IndexOf(int row, int col) const {
  return model_->InWindow(row) ? model_->index(row - model_->WindowTop(), col) : QModelIndex();
}

QRect StringGridView::CellRect(int row, int col) const {
  // As Qt's visualRect: the grid line right and below belongs to the next cell.
  const int line = showGrid() ? 1 : 0;
  return {columnViewportPosition(col), RowY(row), columnWidth(col) - line, RowHeight() - line};
}

void StringGridView::SetCurrentCell(int row, int col) {
  BringIntoWindow(row);
  setCurrentIndex(IndexOf(row, col));
  SyncWindow();
}

void StringGridView::SelectRange(const Range& range) {
  const Range before = selection_;
  selection_ = range.Empty() ? Range{} : range;
  {
    const SyncScope quiet(syncing_);
    ShowState();
  }
  if (!selection_.Empty() && !(selection_ == before))
    NotifyAccessibility(QAccessible::SelectionAdd, {selection_.top, selection_.left});
  else if (selection_.Empty() && !before.Empty())
    NotifyAccessibility(QAccessible::SelectionRemove, {before.top, before.left});
}

void StringGridView::Published(int rowsBefore, bool reset) {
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
  if (rows != rowsBefore) {
    scheduleDelayedItemsLayout();
    if (QAccessible::isActive() && !reset) {
      // The model's row changes are the window's; these are the list's.
      QAccessibleTableModelChangeEvent change(this, rows > rowsBefore
                                                        ? QAccessibleTableModelChangeEvent::RowsInserted
                                                        : QAccessibleTableModelChangeEvent::RowsRemoved);
      change.setFirstRow(std::min(rows, rowsBefore));
      change.setLastRow(std::max(rows, rowsBefore) - 1);
      change.setFirstColumn(0);
      change.setLastColumn(model_->columnCount() - 1);
      QAccessible::updateAccessibility(&change);
    }
  }
  SyncWindow(true);
  if (currentMoved && isVisible()) {
    ScrollToRow(current_.row, EnsureVisible);
    SyncWindow();
  }
}

// Qt's type-ahead, over the list's rows rather than the model's: what was typed within the
// keyboard input interval is one search; a new search, or one more of the same key, starts below
// the current row; the search wraps at the end and stops at the first match, so a key costs the
// rows up to the match.
void StringGridView::keyboardSearch(const QString& search) {
  const int rows = model_->BodyRows(), cols = model_->columnCount();
  if (rows == 0 || cols == 0) return;
  const bool hasCurrent = current_.row >= 0;
  GridCell start = hasCurrent ? GridCell{std::min(current_.row, rows - 1), current_.col} : GridCell{0, 0};
  bool skipRow = false;
  const bool timed = typedAt_.isValid();
  const qint64 elapsed = timed ? typedAt_.restart() : 0;
  if (!timed) typedAt_.start();
  if (search.isEmpty() || !timed || elapsed > QApplication::keyboardInputInterval()) {
    typed_ = search;
    skipRow = hasCurrent;
  } else {
    typed_ += search;
  }
  if (typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size()) skipRow = true;
  if (skipRow) start.row = start.row < rows - 1 ? start.row + 1 : 0;
  const int row = FindRowStartingWith(start.row, start.col, typed_);
  if (row >= 0) SetCurrentCell(row, start.col);
}

int StringGridView::FindRowStartingWith(int from, int col, const QString& text) const {
  const int rows = model_->BodyRows();
  const int fixedRows = model_->PublishedFixedRows(), gridCol = col + model_->PublishedFixedCols();
  QString cell;
  for (int k = 0, row = from; k < rows; ++k, row = row + 1 < rows ? row + 1 : 0) {
    model_->ReadRow(row + fixedRows, gridCol, &cell, 1);
    if (cell.startsWith(text, Qt::CaseInsensitive)) return row;
  }
  return -1;
}

void StringGridView::updateGeometries() {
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

void StringGridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, 0);
  if (dy == 0 || syncing_ || !model_) return;
  top_ = verticalScrollBar()->value();
  SyncWindow();
}

void StringGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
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

QModelIndex StringGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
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

QItemSelectionModel::SelectionFlags StringGridView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
  // Where Qt takes the start of the selection it extends, the anchor is taken here, in list rows:
  // a click, a key that moves the cursor, a cell made current by the program. Space selects the
  // current cell and leaves the start where it was.
  const QEvent::Type type = event ? event->type() : QEvent::None;
  if (type == QEvent::KeyPress) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Select) return flags;
  }
  if (!syncing_ && (type == QEvent::None || type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
    if (!(flags & QItemSelectionModel::Current))
      anchor_ = index.isValid() ? std::optional<GridCell>(CellOf(index)) : std::nullopt;
    else if (!anchor_ && current_.row >= 0)
      anchor_ = current_;
  }
  return flags;
}

// Qt's rectangle runs from the start of the selection to the cell under its other corner when it
// extends a selection, or is the one cell selected. Its start is not taken from the rectangle:
// Qt finds it through an index that is lost once its row leaves the window.
void StringGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const GridCell end = CellAt(rect.bottomRight());
  const bool extends = command & QItemSelectionModel::Current;
  const GridCell start = !extends ? end : anchor_ ? *anchor_ : CellAt(rect.topLeft());
  if (start.row < 0 || end.row < 0 || start.col < 0 || end.col < 0) return;
  Range range{std::min(start.row, end.row), std::min(start.col, end.col), std::max(start.row, end.row),
              std::max(start.col, end.col)};
  if (command & QItemSelectionModel::Rows) range.left = 0, range.right = model_->columnCount() - 1;
  if (command & QItemSelectionModel::Deselect)
    SelectRange({});
  else if (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle))
    SelectRange(range);
  else if (command & QItemSelectionModel::Clear)
    SelectRange({});
}

// A drag that leaves the viewport goes on over the rows beyond it, as it did with every row in
// the view: the window holds the row under the mouse until the event is done.
QModelIndex StringGridView::indexAt(const QPoint& point) const {
  if (!model_) return QTableView::indexAt(point);
  const GridCell cell = CellAt(point);
  if (cell.row < 0 || cell.col < 0) return {};
  const_cast<StringGridView*>(this)->BringIntoWindow(cell.row);
  return IndexOf(cell.row, cell.col);
}

void StringGridView::selectAll() {
  const SelectionMode mode = selectionMode();
  if (mode == SingleSelection || mode == NoSelection || !model_) return;
  if (model_->BodyRows() == 0 || model_->columnCount() == 0) return;
  SelectRange({0, 0, model_->BodyRows() - 1, model_->columnCount() - 1});
}

// QTableView's own versions only tell assistive technology which of the window's cells changed;
// here it is told the list's cell, and only when the change is the user's or the program's, not
// the window's sliding.
void StringGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (!syncing_ && model_) {
    current_ = CellOf(current);
    if (current.isValid()) NotifyAccessibility(QAccessible::Focus, current_);
  }
  QAbstractItemView::currentChanged(current, previous);
}

void StringGridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (!syncing_ && model_) {
    TakeSelection();
    if (!selected.isEmpty())
      NotifyAccessibility(QAccessible::SelectionAdd, CellOf(selected.first().topLeft()));
    if (!deselected.isEmpty())
      NotifyAccessibility(QAccessible::SelectionRemove, CellOf(deselected.first().topLeft()));
  }
  QAbstractItemView::selectionChanged(selected, deselected);
}

void StringGridView::NotifyAccessibility(QAccessible::Event type, const GridCell& cell) {
  if (!QAccessible::isActive() || cell.row < 0) return;
  QAccessibleEvent event(this, type);
  event.setChild(StringGridAccessible::ChildIndex(this, cell.row, cell.col));
  QAccessible::updateAccessibility(&event);
}

void StringGridView::focusInEvent(QFocusEvent* event) {
  inFocusIn_ = current_.row >= 0;
  QTableView::focusInEvent(event);
  inFocusIn_ = false;
}

// Qt acts on its current index for some keys (Ctrl+C copies its text, Space selects it, Enter
// activates it) and compares the cell a key moves to with it: the window holds the current cell
// while a key is handled, wherever the list is scrolled.
void StringGridView::keyPressEvent(QKeyEvent* event) {
  if (model_ && current_.row >= 0) BringIntoWindow(current_.row);
  QTableView::keyPressEvent(event);
}

// After moving the cursor the window may hold the cell moved to rather than the rows on view;
// it goes back once the event that moved the cursor is done.
bool StringGridView::event(QEvent* event) {
  return Handling([&] { return QTableView::event(event); });
}

bool StringGridView::viewportEvent(QEvent* event) {
  return Handling([&] { return QTableView::viewportEvent(event); });
}

// Handles an event; once the outermost one is done, a window moved for the cursor goes back to
// the rows on view.
template <class Handler>
bool StringGridView::Handling(Handler&& handle) {
  ++eventDepth_;
  const bool done = handle();
  --eventDepth_;
  if (displaced_ && !syncing_ && eventDepth_ == 0) SyncWindow();
  return done;
}

int StringGridView::RowHeight() const { return std::max(verticalHeader()->defaultSectionSize(), 1); }

// The viewport's y of a row, and the row at a viewport's y (-1 outside the rows), as the view
// had them with every row: the top row at 0, whatever the window holds for the moment.
int StringGridView::RowY(int row) const {
  const long long y = static_cast<long long>(row - top_) * RowHeight();
  return static_cast<int>(std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2));
}

int StringGridView::RowAtY(long long y) const {
  const long long h = RowHeight();
  const long long row = top_ + (y >= 0 ? y / h : -((-y + h - 1) / h));
  return row >= 0 && row < model_->BodyRows() ? static_cast<int>(row) : -1;
}

StringGridView::GridCell StringGridView::CellAt(const QPoint& point) const {
  const int row = RowAtY(point.y());
  return {row, row < 0 ? -1 : horizontalHeader()->logicalIndexAt(point.x())};
}

// Range and page step in rows as Qt's per-item scrolling sets them for all the rows.
void StringGridView::SetScrollRange(int top) {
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
void StringGridView::BringIntoWindow(int row) {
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
void StringGridView::SyncWindow(bool showState) {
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

void StringGridView::ShowState() {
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
void StringGridView::TakeSelection() {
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

void StringGridView::ScrollToRow(int row, ScrollHint hint) {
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
