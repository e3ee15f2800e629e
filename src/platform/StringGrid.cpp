#include "StringGrid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>

#include "GridRows.h"
#include "StringGridModel.h"
#include "StringGridView.h"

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
