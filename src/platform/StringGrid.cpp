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
    const int bodyRows = std::max(rows_ - fixedRows_, 0);
    if (bodyRows > pubRows_) {
      beginInsertRows({}, pubRows_, bodyRows - 1);
      pubRows_ = bodyRows;
      endInsertRows();
    } else if (bodyRows < pubRows_) {
      beginRemoveRows({}, bodyRows, pubRows_ - 1);
      pubRows_ = bodyRows;
      endRemoveRows();
    }
    if (dirtyTop_ <= dirtyBottom_) {
      const int top = std::max(dirtyTop_ - pubFixedRows_, 0);
      const int bottom = std::min(static_cast<long long>(dirtyBottom_) - pubFixedRows_, pubRows_ - 1LL);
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

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : pubRows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : pubCols_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.column() + pubFixedCols_, index.row() + pubFixedRows_);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return pubFixedRows_ ? Cell(section + pubFixedCols_, 0) : QVariant();
    return pubFixedCols_ ? Cell(0, section + pubFixedRows_) : QVariant();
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
    resetPending_ = false;
    ClearDirty();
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
  bool resetPending_ = false;
  bool publishRequested_ = false;
  int dirtyTop_ = INT_MAX, dirtyBottom_ = -1, dirtyLeft_ = INT_MAX, dirtyRight_ = -1;
};

// ---------------------------------------------------------------------------------------------

namespace {
// A view that shows whole rows from its top row on, at the end of the rows too: at the end of its
// scroll bar Qt lines the last row up with the bottom edge instead, which leaves the top row half
// hidden under the header whenever the rows do not fill the height exactly. Here the space below
// the last row stays blank.
class WholeRowTableView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  void scrollContentsBy(int dx, int dy) override {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) AlignTopRow();
  }

  void updateGeometries() override {
    QTableView::updateGeometries();
    AlignTopRow();
  }

 private:
  void AlignTopRow() {
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (verticalScrollMode() != ScrollPerItem || top < 0 || top >= rows->count()) return;
    const int offset = rows->sectionPosition(rows->logicalIndex(top));
    if (rows->offset() == offset) return;
    rows->setOffset(offset);
    viewport()->update();
  }
};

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
  view_ = new WholeRowTableView(this);
  view_->setHorizontalHeader(new FixedThicknessHeader(Qt::Horizontal, view_));
  view_->setVerticalHeader(new FixedThicknessHeader(Qt::Vertical, view_));
  model_ = new StringGridModel([this] {
    QMetaObject::invokeMethod(
        this, [this] { BringViewUpToDate(); }, Qt::QueuedConnection);
  });
  model_->setParent(view_);
  view_->setModel(model_);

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
    if (index == currentAtPress_) emit Click();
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
  const QModelIndex current = view_->currentIndex();
  return (current.isValid() ? current.row() : 0) + model_->PublishedFixedRows();
}

int TStringGrid::Col() const {
  const QModelIndex current = view_->currentIndex();
  return (current.isValid() ? current.column() : 0) + model_->PublishedFixedCols();
}

void TStringGrid::SetRow(int row) {
  BringViewUpToDate();
  const QModelIndex target =
      model_->index(row - model_->PublishedFixedRows(), Col() - model_->PublishedFixedCols());
  if (!target.isValid()) return;
  programmatic_ = true;
  view_->setCurrentIndex(target);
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
  const bool reset = model_->Publish();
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
  if (!programmatic_) emit Click();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress)
    currentAtPress_ = view_->currentIndex();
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
