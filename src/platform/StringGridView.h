#pragma once
// The view of a TStringGrid. Qt's table view keeps a record per row in its row header, filled when
// the rows arrive and summed on the first layout: a view of every row of a long list costs time in
// the row count at each reset and first paint. This view holds a window of the rows instead, a few
// more than fit on screen, and does the vertical scrolling itself:
// - its vertical scroll bar counts the whole list (range, page step and value in rows, as Qt's
//   per-item scrolling has them), so the bar looks and moves as it would; a new value slides the
//   window and sets the row header's offset instead of scrolling Qt's rows;
// - the current cell, the selection and its anchor are kept here in the list's rows; the
//   selection model shows the part of them that falls into the window;
// - the places where Qt works with rows beyond the screen are taken over: moving the cursor with
//   the keys, scrolling a cell into view, selecting a rectangle from the anchor, type-ahead, and
//   the keys that act on the current cell (Ctrl+C copies its text) find it in the window;
// - assistive technology is given the whole list (StringGridAccessible), not the window.
// The rest (painting, the mouse, the wheel, the rules of which key or click selects what) stays
// Qt's, on the rows in the window, where Qt's rows and the list's agree. A list that fits into the
// window lies in it whole, its rows the view's rows.
// Whole rows at the end too: at the end of its scroll bar Qt lines the last row up with the bottom
// edge, which leaves the top row half hidden under the header whenever the rows do not fill the
// height exactly; here the top row sits whole below the header, the space below the last row blank.
#include <QAccessible>
#include <QElapsedTimer>
#include <QTableView>
#include <optional>

class StringGridModel;

class StringGridView : public QTableView {
 public:
  // A cell in the list's body rows (the fixed row left out) and the view's columns.
  struct GridCell {
    int row = -1, col = 0;  // row -1: none
    bool operator==(const GridCell& other) const { return row == other.row && col == other.col; }
  };
  // A rectangle of body cells; empty when bottom < top.
  struct Range {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool Empty() const { return bottom < top || right < left; }
    bool Contains(int row, int col) const {
      return row >= top && row <= bottom && col >= left && col <= right;
    }
    bool operator==(const Range& other) const {
      return top == other.top && left == other.left && bottom == other.bottom && right == other.right;
    }
  };

  explicit StringGridView(QWidget* parent = nullptr);

  void SetGridModel(StringGridModel* model);
  StringGridModel* GridModel() const { return model_; }

  bool Syncing() const { return syncing_ > 0; }
  // Runs what changes the model behind the view's back: what Qt's selection model does to the
  // window's rows meanwhile is not taken for the user's doing (Published() follows).
  template <class Change>
  void Quietly(Change&& change) {
    const SyncScope quiet(syncing_);
    change();
  }
  GridCell Current() const { return current_; }
  Range Selection() const { return selection_; }
  GridCell CellOf(const QModelIndex& index) const;
  // The view's index of a body cell; invalid when its row is outside the window.
  QModelIndex IndexOf(int row, int col) const;
  // Where a body cell is in the viewport, as Qt's view of all the rows has it (also off screen),
  // and the cell at a point of the viewport (row -1: none; column -1: beside the columns).
  QRect CellRect(int row, int col) const;
  GridCell CellAt(const QPoint& point) const;

  // Makes a cell current as setCurrentIndex does, selecting and scrolling included.
  void SetCurrentCell(int row, int col);
  // Sets the selection to a rectangle of body cells (empty: none), as the selection model's
  // ClearAndSelect would.
  void SelectRange(const Range& range);

  // What Qt's selection model does to its rows when rows are dropped or the model is reset, done
  // to the rows kept here; then the view follows the grid's new row count.
  void Published(int rowsBefore, bool reset);

  // Type-ahead over every row of the list, as Qt's view searches its rows.
  void keyboardSearch(const QString& search) override;

 protected:
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void selectAll() override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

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

  template <class Handler>
  bool Handling(Handler&& handle);
  int RowHeight() const;
  int RowY(int row) const;
  int RowAtY(long long y) const;
  void SetScrollRange(int top);
  void BringIntoWindow(int row);
  void SyncWindow(bool showState = false);
  void ShowState();
  void TakeSelection();
  void ScrollToRow(int row, ScrollHint hint);
  // Tells assistive technology about a cell of the list (QTableView would name the window's).
  void NotifyAccessibility(QAccessible::Event type, const GridCell& cell);
  // The first body row from `from` on, wrapping at the end, whose cell in `col` starts with `text`
  // (ignoring case); -1 when none does.
  int FindRowStartingWith(int from, int col, const QString& text) const;

  StringGridModel* model_ = nullptr;
  int top_ = 0;  // the first body row on view, the scroll bar's value
  GridCell current_;
  // Where a range the user extends began (Qt's start of the current selection).
  mutable std::optional<GridCell> anchor_;
  Range selection_;
  int syncing_ = 0;         // > 0 while the view is brought in line with the state kept here
  bool displaced_ = false;  // the window holds a cell Qt is moving to, not the rows on view
  int eventDepth_ = 0;
  bool inFocusIn_ = false;
  // Type-ahead: what was typed so far and when the last key came.
  QString typed_;
  QElapsedTimer typedAt_;
};
