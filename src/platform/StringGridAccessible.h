#pragma once
// What assistive technology (a screen reader) is told about a grid's view: a table of every row of
// the list, laid out as Qt describes its table views — the header row and column first, then the
// cells, a child for each — rather than Qt's description of the view's model, which holds only the
// rows near the screen.
#include <QAccessibleWidget>
#include <QHash>

class StringGridView;

class StringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  // Makes every grid view described this way (once per program; later calls do nothing).
  static void Install();
  // The child index of a body cell, the header row's cells being row -1 and the header column's
  // column -1, as the focus and selection events name it.
  static int ChildIndex(const StringGridView* view, int row, int col);

  explicit StringGridAccessible(StringGridView* view);
  ~StringGridAccessible() override;

  QAccessible::Role role() const override { return QAccessible::Table; }
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  // As Qt's tables: the focus is told by events naming the current cell, not asked for.
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void* interface_cast(QAccessible::InterfaceType type) override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override { return selectedColumns().size(); }
  int selectedRowCount() const override { return selectedRows().size(); }
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int column) override;
  bool unselectRow(int row) override;
  bool unselectColumn(int column) override;
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  StringGridView* View() const;
  // Row or column -1: the header's.
  QAccessibleInterface* CellInterface(int row, int col) const;
  void ForgetCells(bool all);

  mutable QHash<int, QAccessible::Id> cells_;  // by child index
  int cellsCols_ = -1;                         // the column count the child indexes were made for
};
