// A grid's view holds only the rows near the screen and scrolls them itself. Seen from outside it
// must be Qt's table view of all the rows: the same pixels in the same states, and the same
// answers to keys, clicks, drags and the wheel, at the edges of what it holds and across them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "StringGrid.h"
#include "StringGridView.h"
#include "TestApp.h"

namespace {

// Runs pending events so a view catches up with the grid, as the event loop does between the
// program's handlers.
void Settle() { QCoreApplication::processEvents(); }

// ---- the reference: Qt's table view over every row, set up as the grid sets up its view --------

class AllRowsModel : public QAbstractTableModel {
 public:
  // A model over all of the grid's body rows, which the reference table view uses. It keeps only a
  // reference to the grid and reads every cell live, so the grid must outlive it.
  AllRowsModel(const TStringGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: child indexes have no rows. With 5000 grid rows and one fixed row this gives
    // 4999 model rows.
    return parent.isValid() ? 0 : grid_.RowCount() - grid_.FixedRows();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : grid_.ColCount() - grid_.FixedCols();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Model coordinates are shifted by the fixed counts. With one fixed row and one fixed column,
    // model (0,0) is grid cell (1,1).
    return grid_.Cell(index.column() + grid_.FixedCols(), index.row() + grid_.FixedRows());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Column headers come from grid row 0 only while a fixed row exists; otherwise they are empty.
    if (orientation == Qt::Horizontal)
      return grid_.FixedRows() ? grid_.Cell(section + grid_.FixedCols(), 0) : QVariant();
    // Row headers come from grid column 0 only while a fixed column exists.
    return grid_.FixedCols() ? grid_.Cell(0, section + grid_.FixedRows()) : QVariant();
  }
  // Selectable but not editable, in line with the NoEditTriggers that ReferenceFor sets.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  const TStringGrid& grid_;
};

// Whole rows from the top row on at the end of the scroll bar, as the grid has always shown them.
class WholeRowReference : public QTableView {
 protected:
  void scrollContentsBy(int dx, int dy) override {
    QTableView::scrollContentsBy(dx, dy);
    // Only a vertical scroll can move the top row, so horizontal scrolls leave the offset alone.
    if (dy != 0) AlignTopRow();
  }
  void updateGeometries() override {
    QTableView::updateGeometries();
    // Geometry updates recompute the scroll range and offset, so the top row is aligned again
    // after each one. This covers a resize by less than a row.
    AlignTopRow();
  }

 private:
  // With per-item scrolling, the scroll bar value is the index of the top body row. Setting the
  // header offset to that section's position puts the row flush with the viewport top. For
  // example, value 25 with 20-pixel rows gives offset 500, even at the end of the bar.
  void AlignTopRow() {
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    // An out-of-range value, including any value while the model has no rows, leaves the view
    // untouched.
    if (top < 0 || top >= rows->count()) return;
    const int offset = rows->sectionPosition(top);
    // Repaints only when the offset actually changes.
    if (rows->offset() == offset) return;
    rows->setOffset(offset);
    viewport()->update();
  }
};

// The top-left fixed cell, painted as a header cell.
class CornerPainter : public QObject {
 public:
  CornerPainter(const TStringGrid& grid, QObject* parent) : QObject(parent), grid_(grid) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only paint events are taken over; everything else passes on to the corner button.
    if (event->type() != QEvent::Paint) return false;
    auto* corner = static_cast<QWidget*>(watched);
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    // The enabled state and the active colour group are forced, so the corner's look does not
    // follow the window's activation.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = grid_.Cell(0, 0);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    // Returning true keeps the button from painting over the header look.
    return true;
  }

 private:
  const TStringGrid& grid_;
};

// Builds Qt's table view over every grid row, set up as the grid sets up its view. It copies the
// grid view's selection mode and behaviour and the grid's sizes and fixed colour. It is built from
// the grid's settings at call time, so later setting changes do not reach it. The model and the
// corner painter are parented to the view and die with it.
std::unique_ptr<QTableView> ReferenceFor(const TStringGrid& grid) {
  auto view = std::make_unique<WholeRowReference>();
  view->setModel(new AllRowsModel(grid, view.get()));
  const QTableView& shown = *grid.View();
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(shown.selectionMode());
  view->setSelectionBehavior(shown.selectionBehavior());
  // Per-item vertical scrolling makes the scroll bar count body rows, which is what Bar, TopRow
  // and the value comparisons rely on.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideNone);
  view->setCornerButtonEnabled(false);
  QHeaderView* columns = view->horizontalHeader();
  QHeaderView* rows = view->verticalHeader();
  for (QHeaderView* header : {columns, rows}) {
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  // Heights and widths are taken from the grid, so rows and columns line up pixel for pixel with
  // the grid's view.
  columns->setDefaultSectionSize(grid.DefaultColWidth());
  rows->setDefaultSectionSize(grid.DefaultRowHeight());
  columns->setVisible(grid.FixedRows() > 0);
  columns->setFixedHeight(grid.DefaultRowHeight());
  rows->setVisible(grid.FixedCols() > 0);
  // The row header is as wide as grid column 0, or zero when there is no fixed column.
  rows->setFixedWidth(grid.FixedCols() > 0 ? grid.ColWidths(0) : 0);
  // Body columns are shifted by the fixed count. Fill's 90-pixel grid column 2 becomes section 1
  // here.
  for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
    columns->resizeSection(c - grid.FixedCols(), grid.ColWidths(c));
  // The corner is taken to be the view's direct button child. It is painted as the grid's cell
  // (0,0).
  QWidget* corner = view->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  corner->installEventFilter(new CornerPainter(grid, view.get()));
  for (QWidget* fixed : {static_cast<QWidget*>(columns), static_cast<QWidget*>(rows), corner}) {
    QPalette palette = fixed->palette();
    palette.setColor(QPalette::Button, grid.FixedColor());
    palette.setColor(QPalette::Window, view->palette().color(QPalette::Base));
    fixed->setPalette(palette);
  }
  // The same size as the grid's view, since DifferingPixels counts any size difference as a total
  // mismatch.
  view->resize(shown.size());
  view->show();
  Settle();
  return view;
}

// ---- what the user and the program do, to either view -----------------------------------------

// The grid, or the reference standing for it.
struct Target {
  // The grid is present even for the reference, which reads its cells and fixed counts from it.
  TStringGrid& grid;
  QTableView* view;
  // Chooses the grid's own calls (ViewIndex, SetTopRow, SetRow, Selection) over Qt's.
  bool isGrid;
};

// One notch is 120 units of angle delta. A positive count wheels down: one notch moved the top row
// 3 rows down in the million-row test.
void Wheel(QTableView* view, int notches) {
  QWidget* viewport = view->viewport();
  const QPoint at = viewport->rect().center();
  // Sent to the viewport at its centre, where a real wheel over the cells lands.
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// The centre of a cell, given in grid rows and columns (body cells only), where it is on view.
QPoint CellCentre(const Target& target, int col, int row) {
  // The grid maps through ViewIndex, because its view holds only a window of rows. The reference
  // just subtracts the fixed counts. The cell must be held by the view for its centre to mean
  // anything.
  const int fr = target.grid.FixedRows(), fc = target.grid.FixedCols();
  const QModelIndex index =
      target.isGrid ? target.grid.ViewIndex(col, row) : target.view->model()->index(row - fr, col - fc);
  return target.view->visualRect(index).center();
}

using Step = std::function<void(const Target&)>;

// Steps are built once and run on each target in turn, so everything is captured by value.
Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  return [=](const Target& t) { QTest::keyClick(t.view, key, modifiers); };
}
Step ClickCell(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
  return [=](const Target& t) {
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, modifiers, CellCentre(t, col, row));
  };
}
// Built by hand so the move reports the left button as held, which drag selection needs. Settle
// after each move lets the view scroll and select before the next one.
void MoveHeld(QWidget* viewport, QPoint to) {
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  Settle();
}

// From a cell's centre by `moves` steps of the mouse with the button held to `by` pixels off it,
// where the button is let go.
Step Drag(int col, int row, QPoint by, int moves = 1) {
  return [=](const Target& t) {
    QWidget* viewport = t.view->viewport();
    const QPoint from = CellCentre(t, col, row);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Moves in equal parts toward the end point. For example, {0, 400} over 8 moves steps 50
    // pixels at a time, and the last move lands on from + by.
    for (int k = 1; k <= moves; ++k) MoveHeld(viewport, from + by * k / moves);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + by);
  };
}
Step WheelNotches(int notches) {
  return [=](const Target& t) { Wheel(t.view, notches); };
}
// -1: the end of the bar.
Step Bar(int value) {
  return [=](const Target& t) {
    QScrollBar* bar = t.view->verticalScrollBar();
    // -1 means the bar's current maximum; any other value is a body row index.
    bar->setValue(value < 0 ? bar->maximum() : value);
  };
}
Step TopRow(int row) {
  return [=](const Target& t) {
    // The reference lays out its items first, so the scroll bar range is current before the value
    // is set. A value above a stale maximum would be clamped. The grid row is converted to a body
    // row by subtracting the fixed rows.
    if (t.isGrid) return t.grid.SetTopRow(row);
    t.view->doItemsLayout();
    t.view->verticalScrollBar()->setValue(row - t.grid.FixedRows());
  };
}
// Typed within the keyboard input interval: one type-ahead search.
Step Type(const char* text) {
  // All characters arrive in one burst, within one keyboard input interval.
  return [=](const Target& t) { QTest::keyClicks(t.view, QString::fromLatin1(text)); };
}
Step CurrentRow(int row) {
  return [=](const Target& t) {
    // Keeps the reference's current column, or uses the first body column when there is no current
    // cell.
    if (t.isGrid) return t.grid.SetRow(row);
    const QModelIndex current = t.view->currentIndex();
    t.view->setCurrentIndex(
        t.view->model()->index(row - t.grid.FixedRows(), current.isValid() ? current.column() : 0));
  };
}

// The selection in body rows and columns as {top, left, bottom, right}; {0, 0, -1, -1} when none.
// A contiguous selection is one rectangle: the reference's ranges must fill it.
std::array<int, 4> SelectionOf(const Target& target) {
  if (target.isGrid) {
    // The grid reports its own range over every row, including rows its view does not hold.
    const StringGridView::Range range = static_cast<StringGridView*>(target.view)->Selection();
    return range.Empty() ? std::array<int, 4>{0, 0, -1, -1}
                         : std::array<int, 4>{range.top, range.left, range.bottom, range.right};
  }
  // The box starts inverted so that the first range sets all four sides.
  std::array<int, 4> box{INT_MAX, INT_MAX, -1, -1};
  // Counted in long long so large ranges cannot overflow int.
  long long cells = 0;
  for (const QItemSelectionRange& part : target.view->selectionModel()->selection()) {
    box = {std::min(box[0], part.top()), std::min(box[1], part.left()), std::max(box[2], part.bottom()),
           std::max(box[3], part.right())};
    cells += static_cast<long long>(part.width()) * part.height();
  }
  if (cells == 0) return {0, 0, -1, -1};
  // Overlapping or gapped ranges break the equality. For example, two 1×2 ranges in rows 3 and 5
  // give 4 cells, against a 3×2 box of 6.
  EXPECT_EQ(cells, (box[2] - box[0] + 1LL) * (box[3] - box[1] + 1LL)) << "not one rectangle";
  return box;
}

// What Ctrl+C leaves on the clipboard.
QString Copied(QTableView* view) {
  // A marker is put on the clipboard first, so a Ctrl+C that copies nothing shows as the marker
  // instead of older clipboard text.
  QApplication::clipboard()->setText(QStringLiteral("(nothing copied)"));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  return QApplication::clipboard()->text();
}

QImage Grab(QWidget* window, QTableView* view) {
  // Both views are grabbed active and focused, so the current cell's focus look is part of the
  // comparison.
  QApplication::setActiveWindow(window);
  view->setFocus();
  Settle();
  return view->grab().toImage();
}

int DifferingPixels(const QImage& a, const QImage& b) {
  // A size mismatch returns more than the pixel count of either image, so it can never read as a
  // match.
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

struct PixelCase {
  const char* name;
  int rows, fixedRows, fixedCols;
  bool rowSelect, rangeSelect;
  // Steps are run in order on the grid, then in order on the reference.
  std::vector<Step> steps;
};

class StringGridViewTest : public ::testing::Test {
 protected:
  StringGridViewTest() { TestApp(); }

  // A grid of `rows` rows with a text in every cell, shown with room for 9.6 rows.
  static void Fill(TStringGrid& grid, int rows, int fixedRows = 1, int fixedCols = 1) {
    // The counts are set before the fixed rows and columns, and the cells are written after all
    // the sizes.
    grid.SetColCount(7);
    grid.SetRowCount(rows);
    grid.SetFixedRows(fixedRows);
    grid.SetFixedCols(fixedCols);
    grid.SetDefaultRowHeight(20);
    grid.SetColWidths(2, 90);
    // Each cell reads "row:column" in grid coordinates. For example, cell (3, 4322) reads
    // "4322:3".
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 7; ++c) grid.SetCell(c, r, QStringLiteral("%1:%2").arg(r).arg(c));
    // Height is the 20-pixel header, plus 9 rows of 20, plus 12 spare pixels (0.6 of a row), plus
    // the frame and the horizontal scroll bar.
    grid.resize(420, 20 + 20 * 9 + 12 + 2 * grid.View()->frameWidth() +
                         grid.View()->horizontalScrollBar()->sizeHint().height());
    grid.show();
    Settle();
  }
};

TEST_F(StringGridViewTest, PaintsAsQtsViewOfAllTheRows) {
  const std::vector<PixelCase> cases = {
      {"a fresh long list", 5000, 1, 1, false, false, {}},
      {"the middle by the bar", 5000, 1, 1, false, false, {Bar(2500)}},
      {"the end by the bar", 5000, 1, 1, false, false, {Bar(-1)}},
      {"the end by the program", 5000, 1, 1, false, false, {TopRow(4999)}},
      {"the middle by the program, a row current",
       5000,
       1,
       1,
       false,
       false,
       {TopRow(1200), CurrentRow(1204)}},
      {"keys",
       5000,
       1,
       1,
       false,
       false,
       {Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_PageDown), Key(Qt::Key_PageDown),
        Key(Qt::Key_Right), Key(Qt::Key_Down)}},
      {"Ctrl+End, then up a page",
       5000,
       1,
       1,
       false,
       false,
       {Key(Qt::Key_End, Qt::ControlModifier), Key(Qt::Key_PageUp), Key(Qt::Key_Up)}},
      {"the wheel",
       5000,
       1,
       1,
       false,
       false,
       {ClickCell(3, 2), WheelNotches(4), WheelNotches(-1), WheelNotches(30)}},
      {"the current cell scrolled out of view and back by a key",
       5000,
       1,
       1,
       false,
       false,
       {ClickCell(2, 3), Bar(2000), Key(Qt::Key_Down)}},
      {"the current cell scrolled out of view", 5000, 1, 1, false, false, {ClickCell(2, 3), Bar(40)}},
      {"row select", 5000, 1, 1, true, false, {ClickCell(4, 5), Key(Qt::Key_PageDown), Key(Qt::Key_Down)}},
      {"row select at the end", 5000, 1, 1, true, false, {Key(Qt::Key_End, Qt::ControlModifier)}},
      {"a range across more than the window",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 3), Bar(3000), ClickCell(4, 3005, Qt::ShiftModifier), Bar(1500)}},
      {"a range by Shift and keys",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 4), Key(Qt::Key_PageDown, Qt::ShiftModifier), Key(Qt::Key_PageDown, Qt::ShiftModifier),
        Key(Qt::Key_Right, Qt::ShiftModifier), Key(Qt::Key_PageDown, Qt::ShiftModifier)}},
      {"a range to the end and back to its start",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(3, 6), Bar(-1), ClickCell(5, 4995, Qt::ShiftModifier), Bar(3)}},
      {"a range dragged", 5000, 1, 1, false, true, {Bar(700), Drag(1, 702, {150, 100}, 3)}},
      {"a range dragged below the edge", 5000, 1, 1, false, true, {Bar(700), Drag(1, 702, {100, 300}, 6)}},
      {"a range dragged above the edge", 5000, 1, 1, false, true, {Bar(700), Drag(3, 705, {-60, -250}, 5)}},
      {"row select dragged below the edge", 5000, 1, 1, true, false, {Drag(2, 3, {0, 400}, 8)}},
      {"no fixed row or column", 5000, 0, 0, false, true, {Bar(2500), ClickCell(2, 2503)}},
      {"no fixed row, at the end", 5000, 0, 1, false, false, {Bar(-1)}},
      {"no fixed column, at the end", 5000, 1, 0, true, false, {Bar(-1), Key(Qt::Key_Up)}},
      {"everything selected",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 3), Key(Qt::Key_A, Qt::ControlModifier), Bar(2500)}},
      {"Tab past the end of a row, Shift+Tab back past its start",
       5000,
       1,
       1,
       false,
       false,
       {Bar(63), ClickCell(5, 72), Key(Qt::Key_End), Key(Qt::Key_Tab), Key(Qt::Key_Tab), Key(Qt::Key_Home),
        Key(Qt::Key_Backtab), Key(Qt::Key_Backtab)}},
      // A range extended by keys starts where it began, however far the view has moved from there.
      {"Shift+Down, Shift+Up after a far Shift+click",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(1, 10), Bar(2500), ClickCell(1, 2504, Qt::ShiftModifier),
        Key(Qt::Key_Down, Qt::ShiftModifier), Key(Qt::Key_Up, Qt::ShiftModifier),
        Key(Qt::Key_Up, Qt::ShiftModifier), Bar(5)}},
      {"300 rows: Shift+click at the end after the wheel, Shift+Down, Shift+Up",
       300,
       1,
       1,
       false,
       true,
       {ClickCell(1, 1),
        [](const Target& t) {
          // 40 events of three notches each leave the view well down a 300-row list before the
          // Shift+click on row 299.
          for (int k = 0; k < 40; ++k) Wheel(t.view, 3);  // a page at most each
        },
        ClickCell(1, 299, Qt::ShiftModifier), Key(Qt::Key_Down, Qt::ShiftModifier),
        Key(Qt::Key_Up, Qt::ShiftModifier), Bar(0)}},
      {"a drag past the top edge, Ctrl+A, Shift+Down, Shift+Up",
       5000,
       1,
       1,
       false,
       true,
       {Bar(700), Drag(3, 705, {-60, -250}, 5), Key(Qt::Key_A, Qt::ControlModifier),
        Key(Qt::Key_Down, Qt::ShiftModifier), Key(Qt::Key_Up, Qt::ShiftModifier)}},
      {"Shift+Page Down and Up from a far anchor",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 20), Bar(3000), ClickCell(3, 3003, Qt::ShiftModifier),
        Key(Qt::Key_PageDown, Qt::ShiftModifier), Key(Qt::Key_PageUp, Qt::ShiftModifier),
        Key(Qt::Key_PageUp, Qt::ShiftModifier)}},
      {"Shift+Home and Shift+End from a far anchor",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(3, 8), Bar(4000), ClickCell(4, 4004, Qt::ShiftModifier),
        Key(Qt::Key_Home, Qt::ShiftModifier), Key(Qt::Key_End, Qt::ShiftModifier)}},
      {"Ctrl+Shift+End after a far anchor, then back to the anchor",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 30), Bar(2000), Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier), Bar(25)}},
      {"Space on the current cell scrolled away",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 4), Key(Qt::Key_Down, Qt::ShiftModifier), Bar(3000), Key(Qt::Key_Space), Bar(0)}},
      {"Space on the current cell scrolled away, then Shift+Down",
       5000,
       1,
       1,
       false,
       true,
       {ClickCell(2, 4), Key(Qt::Key_Down, Qt::ShiftModifier), Key(Qt::Key_Down, Qt::ShiftModifier),
        Bar(3000), Key(Qt::Key_Space), Key(Qt::Key_Down, Qt::ShiftModifier)}},
      // The current cell far from the view: what Ctrl+C copies after each kind of scroll.
      {"the wheel far from the current cell", 5000, 1, 1, false, false, {ClickCell(3, 2), WheelNotches(45)}},
      {"the bar to the top, the current cell at the end",
       5000,
       1,
       1,
       false,
       false,
       {Key(Qt::Key_End, Qt::ControlModifier), Bar(0)}},
      {"the program's top row", 5000, 1, 1, false, false, {CurrentRow(190), TopRow(1)}},
      {"pages of the scroll bar",
       5000,
       1,
       1,
       true,
       false,
       {ClickCell(2, 3),
        [](const Target& t) {
          // Pages through the scroll bar itself, not through keys, 30 times.
          for (int k = 0; k < 30; ++k)
            t.view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }}},
      {"a drag below the edge, then the bar back",
       5000,
       1,
       1,
       false,
       true,
       {Drag(2, 3, {0, 400}, 12), Bar(0)}},
      // Type-ahead: the next row whose cell in the current column starts with what was typed.
      {"type-ahead forward", 5000, 1, 1, false, false, {ClickCell(2, 3), Type("7")}},
      {"type-ahead to a far match", 5000, 1, 1, false, false, {ClickCell(2, 3), Type("4321")}},
      {"type-ahead wrapping at the end", 5000, 1, 1, false, false, {Bar(-1), ClickCell(3, 4995), Type("1")}},
      {"type-ahead with one key again and again", 5000, 1, 1, false, true, {ClickCell(1, 60), Type("222")}},
      {"type-ahead with no current cell, far down", 5000, 1, 1, false, false, {Type("39")}},
      {"type-ahead that finds nothing", 5000, 1, 1, false, false, {ClickCell(1, 7), Bar(900), Type("x")}},
      {"a short list", 8, 1, 1, false, true, {ClickCell(2, 2), Key(Qt::Key_Down, Qt::ShiftModifier)}},
      {"a list just longer than the screen", 12, 1, 1, false, false, {Key(Qt::Key_End, Qt::ControlModifier)}},
  };
  // What is typed in one case is one search, however slowly a checked build runs.
  const int interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(60000);
  for (const PixelCase& test : cases) {
    SCOPED_TRACE(test.name);
    TStringGrid grid;
    // Set before Fill and ReferenceFor, because the reference copies the selection mode and
    // behaviour from the grid's view when it is built.
    grid.SetRowSelect(test.rowSelect);
    grid.SetRangeSelect(test.rangeSelect);
    Fill(grid, test.rows, test.fixedRows, test.fixedCols);
    std::unique_ptr<QTableView> reference = ReferenceFor(grid);
    // Both targets share the one grid, so the reference shows the same cells.
    const Target targets[] = {{grid, grid.View(), true}, {grid, reference.get(), false}};
    // The whole step list runs on the grid first, then on the reference, each with its own window
    // made active and focused.
    for (const Target& target : targets) {
      QApplication::setActiveWindow(target.view->window());
      target.view->setFocus();
      for (const Step& step : test.steps) {
        step(target);
        Settle();
      }
    }
    // With per-item scrolling, equal scroll bar values mean the same top row, and equal maxima
    // mean the same number of rows.
    EXPECT_EQ(grid.View()->verticalScrollBar()->value(), reference->verticalScrollBar()->value());
    EXPECT_EQ(grid.View()->verticalScrollBar()->maximum(), reference->verticalScrollBar()->maximum());
    // The reference's current index is turned back into grid coordinates by adding the fixed
    // counts.
    EXPECT_EQ(grid.Row(), reference->currentIndex().row() + grid.FixedRows());
    EXPECT_EQ(grid.Col(), reference->currentIndex().column() + grid.FixedCols());
    EXPECT_EQ(SelectionOf(targets[0]), SelectionOf(targets[1]));
    EXPECT_EQ(Copied(grid.View()), Copied(reference.get()));
    const QImage shown = Grab(&grid, grid.View());
    const QImage expected = Grab(reference.get(), reference.get());
    EXPECT_EQ(DifferingPixels(shown, expected), 0);
    // HasFailure covers the whole test so far, so after one failing case every later case saves
    // its images too.
    if (HasFailure()) {
      shown.save(QStringLiteral("/tmp/grid-%1.png").arg(test.name));
      expected.save(QStringLiteral("/tmp/reference-%1.png").arg(test.name));
    }
  }
  // Restores the application's interval for later tests.
  QApplication::setKeyboardInputInterval(interval);
}

// A million rows: the keys, the mouse and the wheel across the rows the view holds (the rows on
// view and a few more), the current cell and the selection kept while they are out of it.
TEST_F(StringGridViewTest, KeysMouseAndWheelOnAMillionRows) {
  TStringGrid grid;
  grid.SetRangeSelect(true);
  grid.SetColCount(5);
  // Five 100-pixel columns are wider than the 420-pixel grid, so the horizontal scroll bar shows.
  // The height uses Fill's formula, which gives room for 9 whole rows.
  grid.SetDefaultColWidth(100);  // wider than the grid: a horizontal scroll bar
  grid.SetRowCount(1000001);
  grid.SetDefaultRowHeight(20);
  grid.resize(420, 20 + 20 * 9 + 12 + 2 * grid.View()->frameWidth() +
                       grid.View()->horizontalScrollBar()->sizeHint().height());
  grid.show();
  Settle();
  const int last = grid.RowCount() - 1;
  ASSERT_EQ(grid.VisibleRowCount(), 9);
  QTableView* view = grid.View();
  QWidget* viewport = view->viewport();
  QSignalSpy clicks(&grid, &TStringGrid::Click);
  const Target target{grid, view, true};
  // Whether a cell is selected, seen on view.
  auto selected = [&](int col, int row) {
    // A row the view does not hold is scrolled to first, so each check also moves TopRow.
    if (!grid.ViewIndex(col, row).isValid()) grid.SetTopRow(row);
    return view->selectionModel()->isSelected(grid.ViewIndex(col, row));
  };

  {
    SCOPED_TRACE("keys");
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Row(), last);
    EXPECT_EQ(grid.Col(), 4);
    // 9 rows on view put the last row at the bottom.
    EXPECT_EQ(grid.TopRow(), last - 8);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    // A page is the rows on view: the first goes to the bottom row, each next one 9 rows on.
    for (int k = 0; k < 20; ++k) QTest::keyClick(view, Qt::Key_PageDown);
    // 181 rows.
    EXPECT_EQ(grid.Row(), 1 + 9 + 19 * 9);
    EXPECT_EQ(grid.TopRow(), grid.Row() - 8);
    QTest::keyClick(view, Qt::Key_PageUp);
    // From 181 a page up moves 9 rows to 172, which becomes the top row.
    EXPECT_EQ(grid.Row(), 172);
    EXPECT_EQ(grid.TopRow(), 172);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(grid.TopRow(), 171);
    // Every key that moved the current cell raised Click: 2 + 20 + 1 + 1 = 24.
    EXPECT_EQ(clicks.count(), 24);
  }
  {
    SCOPED_TRACE("the current cell out of view and back");
    view->verticalScrollBar()->setValue(500000);
    Settle();
    // The bar counts body rows from 0, so value 500000 is grid row 500001 under the one fixed row.
    EXPECT_EQ(grid.TopRow(), 500001);
    EXPECT_EQ(grid.Row(), 171);
    // The current row is kept as 171, but the view does not hold it, so the view has no current
    // index.
    EXPECT_FALSE(view->currentIndex().isValid());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 172);
    EXPECT_EQ(grid.TopRow(), 172);
    EXPECT_EQ(grid.ViewIndex(1, 172), view->currentIndex());
  }
  {
    SCOPED_TRACE("a range from the keys across more rows than the view holds");
    for (int k = 0; k < 12; ++k) QTest::keyClick(view, Qt::Key_PageDown, Qt::ShiftModifier);
    const int end = grid.Row();
    // The first page goes to the bottom of the view (172 + 9); the other 11 go 9 rows each, giving
    // 280.
    EXPECT_EQ(end, 172 + 9 + 11 * 9);
    for (int row : {172, 200, 240, end}) EXPECT_TRUE(selected(1, row)) << row;
    EXPECT_FALSE(selected(1, 171));
    EXPECT_FALSE(selected(1, end + 1));
    EXPECT_FALSE(selected(2, 200));
  }
  {
    SCOPED_TRACE("Shift+click far from the anchor");
    grid.SetTopRow(1000);
    // This plain click sets the anchor at column 3, row 1002. The range then spans columns 1 to 3
    // over about 700000 rows.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(target, 3, 1002));
    view->verticalScrollBar()->setValue(700000);
    Settle();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, CellCentre(target, 1, 700004));
    EXPECT_EQ(grid.Row(), 700004);
    EXPECT_EQ(grid.Col(), 1);
    for (int row : {1002, 350000, 700004}) {
      EXPECT_TRUE(selected(1, row)) << row;
      EXPECT_TRUE(selected(3, row)) << row;
      EXPECT_FALSE(selected(4, row)) << row;
    }
    EXPECT_FALSE(selected(2, 1001));
    EXPECT_FALSE(selected(2, 700005));
  }
  {
    SCOPED_TRACE("Shift+arrows after the far Shift+click: the range still starts at the first click");
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    // Down, Up, Up from 700004 goes to 700005, then 700004, then 700003, with the anchor still at
    // row 1002.
    EXPECT_EQ(grid.Row(), 700003);
    for (int row : {1002, 1010, 700003}) EXPECT_TRUE(selected(3, row) && selected(1, row)) << row;
    EXPECT_FALSE(selected(1, 700004));
  }
  {
    SCOPED_TRACE("Ctrl+C copies the current cell however far the wheel took the view");
    grid.SetCell(1, 1, QStringLiteral("first"));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    // 45 events, each moving at most a page of 9 rows, leave row 1 far out of what the view holds.
    for (int k = 0; k < 45; ++k) Wheel(view, 3);
    EXPECT_GT(grid.TopRow(), 400);
    EXPECT_EQ(Copied(view), QStringLiteral("first"));
    EXPECT_EQ(grid.Row(), 1);
  }
  {
    SCOPED_TRACE("type-ahead finds rows far from the view, forward and wrapping");
    grid.SetCell(2, 500, QStringLiteral("71.5"));
    grid.SetCell(2, 900, QStringLiteral("55.0"));
    // Every other cell in column 2 is empty, so these are the only matches.
    grid.SetCell(2, 999000, QStringLiteral("7.25"));
    grid.SetTopRow(1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(target, 2, 3));
    // Every key a search of its own: each comes after the keyboard input interval.
    const int interval = QApplication::keyboardInputInterval();
    // With a 1 ms interval and a 3 ms wait before each key, every key starts a new search.
    QApplication::setKeyboardInputInterval(1);
    auto search = [&](const char* key) {
      QTest::qWait(3);
      QTest::keyClicks(view, QString::fromLatin1(key));
    };
    search("7");
    EXPECT_EQ(grid.Row(), 500);
    EXPECT_EQ(grid.Col(), 2);
    search("7");  // a new search starts below the current row
    EXPECT_EQ(grid.Row(), 999000);
    EXPECT_EQ(grid.TopRow(), 999000 - 8);
    search("7");  // past the end, from the top again
    EXPECT_EQ(grid.Row(), 500);
    search("5");
    EXPECT_EQ(grid.Row(), 900);
    QApplication::setKeyboardInputInterval(interval);
  }
  {
    SCOPED_TRACE("the wheel, three rows a notch");
    grid.SetTopRow(300000);
    Wheel(view, 1);
    // One notch is three rows: 300000 + 3.
    EXPECT_EQ(grid.TopRow(), 300003);
    Wheel(view, -2);
    // Two notches back: 300003 - 6.
    EXPECT_EQ(grid.TopRow(), 299997);
    Wheel(view, -1000);  // a page at most
    // Clamped to a page of 9 rows: 299997 - 9.
    EXPECT_EQ(grid.TopRow(), 299988);
  }
  {
    SCOPED_TRACE("a drag below the edge goes on over the rows beyond it");
    const int top = grid.TopRow();
    const QPoint from = CellCentre(target, 2, top + 1);
    const int clicksBefore = clicks.count();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    const QPoint below(from.x(), viewport->height() + 30);
    // The pointer is held 30 pixels below the viewport for 50 moves, and each move scrolls the
    // view further.
    for (int k = 0; k < 50; ++k) MoveHeld(viewport, below);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    EXPECT_GT(grid.TopRow(), top + 50);
    // The current row ends up as the bottom row on view.
    EXPECT_EQ(grid.Row(), grid.TopRow() + 8);
    const int end = grid.Row();
    EXPECT_GT(clicks.count(), clicksBefore);
    for (int row : {top + 1, top + 30, end}) EXPECT_TRUE(selected(2, row)) << row;
    EXPECT_FALSE(selected(2, top));
    EXPECT_FALSE(selected(2, end + 1));
  }
  {
    SCOPED_TRACE("a click on the current cell after scrolling away and back");
    const int row = grid.Row();
    grid.SetTopRow(10);
    // Back to the current row, so its cell is on view again for the click.
    grid.SetTopRow(row);
    const int clicksBefore = clicks.count();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(target, grid.Col(), row));
    // A click on the cell that is already current raises Click once.
    EXPECT_EQ(clicks.count(), clicksBefore + 1);
  }
  {
    SCOPED_TRACE("Ctrl+A");
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // Checks the first row, a middle row and the last row, which the view had to scroll to.
    for (int row : {1, 400000, last}) EXPECT_TRUE(selected(1, row) && selected(4, row)) << row;
  }
  {
    SCOPED_TRACE("rows dropped under the current row and the selection");
    grid.SetRowCount(1000);
    Settle();
    // The current row, 999, is clamped to the new last row.
    EXPECT_EQ(grid.Row(), 999);
    EXPECT_EQ(grid.TopRow(), 991);
    // 999 body rows minus 9 on view gives a maximum of 990; the top row is 990 + 1 fixed = 991.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 990);
    // The Ctrl+A selection still covers the rows that remain.
    EXPECT_TRUE(selected(4, 999));
  }
}

// A screen reader asks the view's accessible table about rows, cells, the focus and the selection:
// it must be told about every row of the list, as Qt's table view over all the rows tells it, not
// about the rows the view holds.
TEST_F(StringGridViewTest, AssistiveTechnologyIsToldAboutEveryRow) {
  TStringGrid grid;
  grid.SetRangeSelect(true);
  Fill(grid, 5000);
  std::unique_ptr<QTableView> reference = ReferenceFor(grid);
  const Target targets[] = {{grid, grid.View(), true}, {grid, reference.get(), false}};
  for (const Target& target : targets) {
    QApplication::setActiveWindow(target.view->window());
    target.view->setFocus();
    // The plain click at row 3 anchors the range. Shift+click at 3005, then Shift+Up, ends it at
    // row 3004 over columns 1 to 4. Bar(200) then moves the view far from both ends.
    for (const Step& step : {ClickCell(1, 3), Bar(3000), ClickCell(4, 3005, Qt::ShiftModifier),
                             Key(Qt::Key_Up, Qt::ShiftModifier), Bar(200)}) {
      step(target);
      Settle();
    }
  }
  // What a screen reader asks, each answer as a text; the far cell is row 4321, column 2.
  using Table = QAccessibleInterface*;
  // With one fixed row and one fixed column, accessible cell (4321, 2) is grid cell (3, 4322).
  auto far = [](Table table) { return table->tableInterface()->cellAt(4321, 2); };
  auto text = [](QAccessibleInterface* item) {
    // A missing answer becomes "(none)", so it compares as text instead of crashing.
    return item ? item->text(QAccessible::Name) : QStringLiteral("(none)");
  };
  // Qt's table hands its header cells out without keeping them; once registered, they are freed
  // with the rest.
  auto header = [&](const QList<QAccessibleInterface*>& cells) {
    for (QAccessibleInterface* cell : cells) QAccessible::uniqueId(cell);
    return text(cells.value(0));
  };
  auto selected = [](Table table, int row, int col) {
    return QString::number(table->tableInterface()->cellAt(row, col)->tableCellInterface()->isSelected());
  };
  auto bar = [](Table table) {
    // The table's object is the view, a scroll area; its vertical scroll bar's value interface
    // gives the position.
    QScrollBar* scroll = static_cast<QAbstractScrollArea*>(table->object())->verticalScrollBar();
    return QAccessible::queryAccessibleInterface(scroll)->valueInterface();
  };
  const std::vector<std::pair<const char*, std::function<QString(Table)>>> questions = {
      {"rows", [](Table t) { return QString::number(t->tableInterface()->rowCount()); }},
      {"columns", [](Table t) { return QString::number(t->tableInterface()->columnCount()); }},
      {"children", [](Table t) { return QString::number(t->childCount()); }},
      {"the far cell", [&](Table t) { return text(far(t)); }},
      {"the far cell as a child", [&](Table t) { return text(t->child(t->indexOfChild(far(t)))); }},
      {"the far cell's place",
       [&](Table t) {
         QAccessibleTableCellInterface* cell = far(t)->tableCellInterface();
         return QStringLiteral("%1,%2").arg(cell->rowIndex()).arg(cell->columnIndex());
       }},
      {"its column header",
       [&](Table t) { return header(far(t)->tableCellInterface()->columnHeaderCells()); }},
      {"its row header", [&](Table t) { return header(far(t)->tableCellInterface()->rowHeaderCells()); }},
      {"the focus", [&](Table t) { return text(t->focusChild()); }},
      {"a cell in the range, far from the view", [&](Table t) { return selected(t, 3004, 3); }},
      {"a cell below the range", [&](Table t) { return selected(t, 3005, 3); }},
      {"a whole row selected",
       [](Table t) { return QString::number(t->tableInterface()->isRowSelected(3000)); }},
      {"the scroll bar's value", [&](Table t) { return bar(t)->currentValue().toString(); }},
      {"the scroll bar's end", [&](Table t) { return bar(t)->maximumValue().toString(); }},
  };
  Table shown = QAccessible::queryAccessibleInterface(grid.View());
  Table expected = QAccessible::queryAccessibleInterface(reference.get());
  // Each question is asked of both views, and the two answers must match.
  for (const auto& [question, ask] : questions) EXPECT_EQ(ask(shown), ask(expected)) << question;
  // 5000 grid rows minus the fixed row.
  EXPECT_EQ(shown->tableInterface()->rowCount(), 4999);
  EXPECT_EQ(text(far(shown)), QStringLiteral("4322:3"));

  // Selecting a whole row through the table selects it in the list.
  QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(grid.View())->tableInterface();
  // Whole-row selection is switched on only now, after the comparison above was made with range
  // selection.
  grid.SetRowSelect(true);
  EXPECT_TRUE(cells->selectRow(4000));
  EXPECT_TRUE(cells->isRowSelected(4000));
  EXPECT_EQ(cells->selectedRowCount(), 1);
  EXPECT_TRUE(cells->selectRow(4001));  // next to it: the range grows
  EXPECT_EQ(cells->selectedRows(), (QList<int>{4000, 4001}));
}

// The real-time list: rows added one at a time at the bottom of a long list, each scrolled to.
TEST_F(StringGridViewTest, ALongListFollowsRowsAddedAtTheBottom) {
  TStringGrid grid;
  Fill(grid, 3000);
  QTableView* view = grid.View();
  for (int k = 0; k < 100; ++k) {
    // The current count is the index of the row about to be added.
    const int row = grid.RowCount();
    grid.SetRowCount(row + 1);
    grid.SetCell(0, row, QString::number(row));
    // Scrolls so that the new last row sits at the bottom of the view.
    grid.SetTopRow(grid.RowCount() - grid.VisibleRowCount());
    // Events are processed only after every tenth row, so most additions and scrolls pile up
    // before the view catches up.
    if (k % 10 == 0) Settle();
  }
  grid.Repaint();
  // 3100 rows with 9 on view.
  EXPECT_EQ(grid.TopRow(), 3100 - 9);
  // y = 179 is the last pixel of the ninth 20-pixel row, so this is the bottom row on view.
  const QModelIndex lastShown = view->indexAt({1, 9 * 20 - 1});
  EXPECT_EQ(lastShown, grid.ViewIndex(1, 3099));
  // The row header text is grid cell (0, 3099), which was written as "3099".
  EXPECT_EQ(view->model()->headerData(lastShown.row(), Qt::Vertical).toString(), QStringLiteral("3099"));
  EXPECT_EQ(view->rowViewportPosition(grid.ViewIndex(1, grid.TopRow()).row()), 0);
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

}  // namespace
