/*
 * Describes a StringGridView to Qt's accessibility layer as a table over all published body rows,
 * not only the rows the model's window holds. A factory that Install registers once hands out a
 * StringGridAccessible for each StringGridView. That table makes a GridCellAccessible for a child
 * the first time it is asked for, registers it with QAccessible and keeps its id in cells_ by
 * child index, so later requests get the same interface back. Cells hold only a row, a column and
 * the view, and read text, geometry, selection and the current cell when asked. Selection requests
 * go through helpers that apply Qt's table rules along either axis and end in the view's
 * SelectRange.
 */
#include "StringGridAccessible.h"

#include <QHeaderView>
#include <QPointer>
#include <algorithm>
#include <climits>

#include "StringGridModel.h"
#include "StringGridView.h"

namespace {

using Range = StringGridView::Range;

// A cell of the table, or of its header row (row -1) or header column (column -1).
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  GridCellAccessible(StringGridView* view, int row, int col) : view_(view), row_(row), col_(col) {}

  int Row() const { return row_; }
  int Col() const { return col_; }

  // Only upper bounds are checked, because -1 marks a header. A cell turns invalid when its view
  // is destroyed (the QPointer reads null) or when the published rows or columns shrink below it.
  bool isValid() const override {
    return view_ && row_ < view_->GridModel()->BodyRows() && col_ < view_->GridModel()->columnCount();
  }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    const StringGridModel* model = view_->GridModel();
    const int fixedRows = model->PublishedFixedRows(), fixedCols = model->PublishedFixedCols();
    // A header cell shows the fixed row's or column's text, where the grid has one.
    if ((row_ < 0 && !fixedRows) || (col_ < 0 && !fixedCols)) return {};
    // Body rows and columns are shifted past the fixed ones, and a header takes the fixed row or
    // column 0. With one fixed row and one fixed column, body cell (row 0, col 0) reads Cell(1,
    // 1), header-row cell (-1, 2) reads Cell(3, 0), and the corner (-1, -1) reads Cell(0, 0).
    return model->Cell(col_ < 0 ? 0 : col_ + fixedCols, row_ < 0 ? 0 : row_ + fixedRows);
  }

  QRect rect() const override {
    if (!isValid()) return {};
    QHeaderView* rows = view_->verticalHeader();
    QHeaderView* cols = view_->horizontalHeader();
    // A header cell borrows the first body row's or column's rect along its own line, then takes
    // its other extent from the header widget below.
    const QRect cell = view_->CellRect(std::max(row_, 0), std::max(col_, 0));
    QRect r(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    if (col_ < 0) {
      r.setLeft(rows->mapToGlobal(QPoint(0, 0)).x());
      r.setWidth(rows->width());
    }
    if (row_ < 0) {
      r.setTop(cols->mapToGlobal(QPoint(0, 0)).y());
      r.setHeight(cols->height());
    }
    return r;
  }

  QAccessible::Role role() const override {
    if (row_ < 0) return QAccessible::ColumnHeader;
    return col_ < 0 ? QAccessible::RowHeader : QAccessible::Cell;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QRect shown(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    // Header cells stop at visibility. Selection and focus are reported only for body cells.
    if (!shown.intersects(rect())) state.invisible = true;
    if (row_ < 0 || col_ < 0) return state;
    state.selected = isSelected();
    const StringGridView::GridCell current = view_->Current();
    state.focused = current.row == row_ && current.col == col_;
    state.selectable = true;
    state.focusable = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Only body cells act as table cells. Headers answer just the plain interface.
    return type == QAccessible::TableCellInterface && row_ >= 0 && col_ >= 0
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  bool isSelected() const override { return view_ && view_->Selection().Contains(row_, col_); }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return HeaderCell(-1, col_); }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return HeaderCell(row_, -1); }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QList<QAccessibleInterface*> HeaderCell(int row, int col) const {
    QAccessibleInterface* table = parent();
    if (!table) return {};
    // The header is found through the table's child list, so it is the same registered interface
    // that the table hands out for that index.
    QAccessibleInterface* header = table->child(StringGridAccessible::ChildIndex(view_, row, col));
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
  }

  // Goes null when the view is destroyed, which is how a surviving cell answers as invalid,
  // unselected and empty.
  QPointer<StringGridView> view_;
  int row_, col_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // The view declares no class of its own to Qt's meta-object system: it is asked for as a table view.
  if (className != QLatin1String("QTableView")) return nullptr;
  // Any other table view gets null here, which leaves it to Qt's own description.
  auto* view = dynamic_cast<StringGridView*>(object);
  return view ? new StringGridAccessible(view) : nullptr;
}

// One axis of the table: the selection's extent along it and across it.
struct Axis {
  int Range::*first;
  int Range::*last;
  int Range::*crossFirst;
  int Range::*crossLast;
};
// Pointers to Range members let one function work on rows (top..bottom, spanning left..right) or
// on columns by swapping the pairs.
constexpr Axis kRows{&Range::top, &Range::bottom, &Range::left, &Range::right};
constexpr Axis kCols{&Range::left, &Range::right, &Range::top, &Range::bottom};

// The lines (rows or columns) selected whole: the selection spans every line across.
QList<int> WholeLines(const Range& selection, const Axis& axis, int crossCount) {
  QList<int> lines;
  // Lines count as whole only when the selection spans every line across. With 5 columns and a
  // selection of rows 2..3 over columns 0..4, this gives rows {2, 3}; over columns 1..4 it gives
  // none.
  if (selection.Empty() || selection.*axis.crossFirst > 0 || selection.*axis.crossLast < crossCount - 1)
    return lines;
  for (int line = selection.*axis.first; line <= selection.*axis.last; ++line) lines.append(line);
  return lines;
}

bool LineSelected(const Range& selection, const Axis& axis, int line, int crossCount) {
  return !selection.Empty() && line >= selection.*axis.first && line <= selection.*axis.last &&
         selection.*axis.crossFirst == 0 && selection.*axis.crossLast >= crossCount - 1;
}

// Qt's rules for selecting a whole line: one selection holds one line, or one line per row in
// row-selection mode; a contiguous selection grows when the line touches whole lines selected.
bool SelectLine(StringGridView* view, const Axis& axis, int line, int count, int crossCount,
                bool lineBehaviour) {
  // The new range is the single line spanning all cross lines. What happens to the old selection
  // is left to SelectRange.
  if (line < 0 || line >= count) return false;
  Range range;
  range.*axis.first = range.*axis.last = line;
  range.*axis.crossFirst = 0;
  range.*axis.crossLast = crossCount - 1;
  const Range selected = view->Selection();
  switch (view->selectionMode()) {
    case QAbstractItemView::NoSelection:
      return false;
    case QAbstractItemView::SingleSelection:
      // A single selection holds one item, so a line of several cells is refused unless the view
      // selects whole lines of this kind.
      if (!lineBehaviour && crossCount > 1) return false;
      break;
    case QAbstractItemView::ContiguousSelection:
      // With rows 2..3 selected, selecting row 4 finds row 3 selected next to it and gives rows
      // 2..4. Selecting row 6 touches nothing selected and gives row 6 alone.
      if (LineSelected(selected, axis, line - 1, crossCount) ||
          LineSelected(selected, axis, line + 1, crossCount)) {
        range.*axis.first = std::min(line, selected.*axis.first);
        range.*axis.last = std::max(line, selected.*axis.last);
      }
      break;
    default:
      break;
  }
  view->SelectRange(range);
  return true;
}

// Qt's rules for taking a whole line out: the last line selected stays; in a contiguous selection
// the lines from it to the end go when there are selected lines on both sides.
bool UnselectLine(StringGridView* view, const Axis& axis, int line, int count, int crossCount) {
  if (line < 0 || line >= count) return false;
  const QAbstractItemView::SelectionMode mode = view->selectionMode();
  Range range = view->Selection();
  const bool single =
      mode == QAbstractItemView::SingleSelection || mode == QAbstractItemView::ContiguousSelection;
  // Refused here: taking out the only whole line would leave a single or contiguous selection
  // empty.
  if (single && WholeLines(range, axis, crossCount).size() == 1) return false;
  // A line outside the selection is already unselected, which counts as success.
  if (range.Empty() || line < range.*axis.first || line > range.*axis.last) return true;
  // Trimming keeps one contiguous range. With rows 2..6 selected, taking out row 4 leaves rows
  // 2..3 and taking out row 2 leaves rows 3..6.
  if (line > range.*axis.first)
    range.*axis.last = line - 1;
  else
    range.*axis.first = line + 1;
  view->SelectRange(range);
  return true;
}

}  // namespace

void StringGridAccessible::Install() {
  // The function-local static runs its initializer once, even across threads, so the factory is
  // installed a single time.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

int StringGridAccessible::ChildIndex(const StringGridView* view, int row, int col) {
  // Children run row by row, header row first, each row led by its header cell. With 3 columns
  // there are 4 children per row: the corner (-1, -1) is 0, the header row is 1..3, and body cell
  // (0, 0) is 1 * 4 + 0 + 1 = 5. The product is computed in long long, and indexes past INT_MAX
  // come out as -1.
  const long long index = (row + 1LL) * (view->GridModel()->columnCount() + 1LL) + col + 1;
  return index <= INT_MAX ? static_cast<int>(index) : -1;
}

StringGridAccessible::StringGridAccessible(StringGridView* view)
    : QAccessibleWidget(view, QAccessible::Table) {}

// Called once the view is gone: the cells go without asking it anything.
StringGridAccessible::~StringGridAccessible() {
  // Only ids still registered are deleted, since Qt may already have removed some.
  for (const QAccessible::Id id : qAsConst(cells_))
    if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

StringGridView* StringGridAccessible::View() const { return static_cast<StringGridView*>(widget()); }

int StringGridAccessible::rowCount() const { return View()->GridModel()->BodyRows(); }
int StringGridAccessible::columnCount() const { return View()->GridModel()->columnCount(); }

int StringGridAccessible::childCount() const {
  // Capped at INT_MAX, since the largest grid has far more cells than an int counts.
  return static_cast<int>(std::min<long long>((rowCount() + 1LL) * (columnCount() + 1LL), INT_MAX));
}

QAccessibleInterface* StringGridAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  const int across = columnCount() + 1;
  // Inverts ChildIndex: with 3 columns, index 5 gives 5 / 4 - 1 = row 0 and 5 % 4 - 1 = column 0.
  return CellInterface(index / across - 1, index % across - 1);
}

int StringGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* cell = dynamic_cast<const GridCellAccessible*>(child);
  // Only a grid cell made for this table has a child index. parent() returns the table's cached
  // interface, which is compared with this one.
  return cell && cell->parent() == this ? ChildIndex(View(), cell->Row(), cell->Col()) : -1;
}

QAccessibleInterface* StringGridAccessible::childAt(int x, int y) const {
  const StringGridView* view = View();
  const QPoint point = view->viewport()->mapFromGlobal(QPoint(x, y));
  // Points over the headers fall outside the viewport and find no child.
  if (!view->viewport()->rect().contains(point)) return nullptr;
  const StringGridView::GridCell cell = view->CellAt(point);
  return cell.row >= 0 && cell.col >= 0 ? cellAt(cell.row, cell.col) : nullptr;
}

void* StringGridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* StringGridAccessible::cellAt(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return CellInterface(row, column);
}

int StringGridAccessible::selectedCellCount() const {
  const Range selection = View()->Selection();
  if (selection.Empty()) return 0;
  // The product is computed in long long and capped, as in childCount.
  const long long cells = (selection.bottom - selection.top + 1LL) * (selection.right - selection.left + 1LL);
  return static_cast<int>(std::min<long long>(cells, INT_MAX));
}

QList<QAccessibleInterface*> StringGridAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  const Range selection = View()->Selection();
  for (int row = selection.top; row <= selection.bottom; ++row)
    for (int col = selection.left; col <= selection.right; ++col) cells.append(CellInterface(row, col));
  return cells;
}

QString StringGridAccessible::columnDescription(int column) const {
  // The horizontal header already reads the fixed row, and columns are not windowed.
  return View()->GridModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString StringGridAccessible::rowDescription(int row) const {
  const StringGridModel* model = View()->GridModel();
  // Read through Cell rather than headerData, whose vertical sections are window rows offset by
  // WindowTop. Here `row` counts over all body rows.
  return model->PublishedFixedCols() ? model->Cell(0, row + model->PublishedFixedRows()) : QString();
}

QList<int> StringGridAccessible::selectedColumns() const {
  return WholeLines(View()->Selection(), kCols, rowCount());
}

QList<int> StringGridAccessible::selectedRows() const {
  return WholeLines(View()->Selection(), kRows, columnCount());
}

bool StringGridAccessible::isColumnSelected(int column) const {
  return LineSelected(View()->Selection(), kCols, column, rowCount());
}

bool StringGridAccessible::isRowSelected(int row) const {
  return LineSelected(View()->Selection(), kRows, row, columnCount());
}

bool StringGridAccessible::selectRow(int row) {
  const bool rowBehaviour = View()->selectionBehavior() == QAbstractItemView::SelectRows;
  // A view that selects whole columns cannot select a row. One that selects whole rows may, even
  // in single selection.
  if (View()->selectionBehavior() == QAbstractItemView::SelectColumns) return false;
  return SelectLine(View(), kRows, row, rowCount(), columnCount(), rowBehaviour);
}

bool StringGridAccessible::selectColumn(int column) {
  const bool columnBehaviour = View()->selectionBehavior() == QAbstractItemView::SelectColumns;
  if (View()->selectionBehavior() == QAbstractItemView::SelectRows) return false;
  return SelectLine(View(), kCols, column, columnCount(), rowCount(), columnBehaviour);
}

bool StringGridAccessible::unselectRow(int row) {
  return UnselectLine(View(), kRows, row, rowCount(), columnCount());
}

bool StringGridAccessible::unselectColumn(int column) {
  return UnselectLine(View(), kCols, column, columnCount(), rowCount());
}

// The view reports its model's changes, which are the window's: the cells here are the list's and
// stay what they are, unless the columns changed (the child indexes with them) or their row went.
void StringGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
  ForgetCells(columnCount() != cellsCols_);
}

QAccessibleInterface* StringGridAccessible::CellInterface(int row, int col) const {
  // The cache is stale once the column count moves, because every child index depends on it.
  // cellsCols_ is not mutable, hence the cast.
  if (cellsCols_ != columnCount()) const_cast<StringGridAccessible*>(this)->ForgetCells(true);
  const int index = ChildIndex(View(), row, col);
  if (index < 0) return nullptr;
  // A cell made before comes back as the same registered interface.
  if (const QAccessible::Id id = cells_.value(index)) return QAccessible::accessibleInterface(id);
  auto* cell = new GridCellAccessible(View(), row, col);
  // Once registered, the interface is held by QAccessible's cache, and ForgetCells or the
  // destructor deletes it through that cache.
  cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

void StringGridAccessible::ForgetCells(bool all) {
  for (auto it = cells_.begin(); it != cells_.end();) {
    QAccessibleInterface* cell = QAccessible::accessibleInterface(it.value());
    // Entries whose interface Qt already dropped, or whose cell went invalid, are erased too. Only
    // ones still registered are deleted.
    if (all || !cell || !cell->isValid()) {
      if (cell) QAccessible::deleteAccessibleInterface(it.value());
      it = cells_.erase(it);
    } else {
      ++it;
    }
  }
  // Records the column count the remaining child indexes belong to.
  cellsCols_ = columnCount();
}
