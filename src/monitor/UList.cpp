#include "UList.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "Errors.h"
#include "MdiChild.h"
#include "ModalForm.h"

const QSize TfrmList::kClientSize(512, 398);

namespace {
const char* const kRealTimeCaption = "Tabular";

struct Column {
  const char* header;
  double widthFactor;  // of the grid's default column width
};
const Column kColumns[7] = {{"NO", 0.8}, {"DATE", 1.4}, {"TIME", 1.4}, {"RH", 0.9},
                            {"T", 0.6},  {"td", 1.0},   {"UNIT", 2.0}};
}  // namespace

TfrmList::TfrmList(TOpenWindows& openWindows, QWidget* parent) : QWidget(parent), openWindows_(openWindows) {
  setWindowTitle(QString::fromLatin1(kRealTimeCaption));
  resize(kClientSize);
  // The grid's font, given before the grid measures its headers in another one.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  setFont(WithFormFallback(font));
  Grid1 = new TStringGrid(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Grid1);
  Grid1->SetRowCount(2);
  Grid1->SetFixedRows(1);
  Grid1->SetFixedCols(1);
  Grid1->SetRangeSelect(true);
  Grid1->SetColSizing(true);
}

TfrmList::~TfrmList() {
  if (openWindows_.RealTimeList == this) openWindows_.RealTimeList = nullptr;
}

void TfrmList::ShowInMdiArea(QMdiArea& area) { sub_ = ShowMdiChild(area, *this, kClientSize); }

QWidget* TfrmList::Frame() const {
  if (sub_) return sub_;
  return const_cast<TfrmList*>(this);
}

void TfrmList::Restore() { Frame()->showNormal(); }

void TfrmList::FormShow() {
  Grid1->SetColCount(7);
  const int dw = Grid1->DefaultColWidth();
  for (int c = 0; c < 7; ++c) {
    Grid1->SetCell(c, 0, QString::fromLatin1(kColumns[c].header));
    Grid1->SetColWidths(c, static_cast<int>(dw * kColumns[c].widthFactor));
  }
  Grid1->SetFixedColor(Qt::white);
}

void TfrmList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first time: restoring a minimised child shows it again, and must not undo the
  // widths the user gave the columns.
  if (shown_) return;
  shown_ = true;
  Guarded([this] { FormShow(); });
}

void TfrmList::closeEvent(QCloseEvent* event) {
  event->accept();
  if (windowTitle() == QLatin1String(kRealTimeCaption) && openWindows_.RealTimeList == this) {
    openWindows_.RealTimeList = nullptr;
  }
}
