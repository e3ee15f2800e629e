#include "TablePrinting.h"

#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <optional>
#include <stdexcept>

#include "ActiveChild.h"
#include "ChartLook.h"
#include "PESGraph.h"
#include "RowRange.h"
#include "StringGrid.h"
#include "TablePainter.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UList.h"
#include "UPrintOption.h"
#include "UPrintProgress.h"

namespace {
// Frees a dialog of the command when the command ends, unless its owner took it along first.
template <class Form>
struct FreeOnExit {
  explicit FreeOnExit(QPointer<Form>& global) : global_(global) {}
  ~FreeOnExit() {
    delete global_.data();
    global_ = nullptr;
  }
  FreeOnExit(const FreeOnExit&) = delete;
  FreeOnExit& operator=(const FreeOnExit&) = delete;
  QPointer<Form>& global_;
};

TableCells RowCells(const TStringGrid& grid, int row) {
  TableCells cells;
  for (int c = 0; c < TablePrintLayout::kColumns; ++c) cells[c] = grid.Cell(c, row);
  return cells;
}

// Whether the printer has somewhere to write: a PDF file it was given, or a printer the system has.
bool PrinterHasTarget(const QPrinter& printer, const QStringList& printers) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return !printer.printerName().isEmpty() && printers.contains(printer.printerName());
}

QString TargetName(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
}

[[noreturn]] void CannotPrint(const QPrinter& printer) {
  throw std::runtime_error(QStringLiteral("Cannot print to %1.").arg(TargetName(printer)).toStdString());
}
}  // namespace

TablePrinting::TablePrinting(QMdiArea& mdiArea, QWidget* owner, std::function<QPrinter&()> printer,
                             std::function<QFont()> labelFont)
    : AvailablePrinters(&QPrinterInfo::availablePrinterNames),
      mdiArea_(mdiArea),
      owner_(owner),
      printer_(std::move(printer)),
      labelFont_(std::move(labelFont)) {}

void TablePrinting::Print1Click() {
  const ActiveChild active = ActiveChildWindow(mdiArea_);
  if (active.Kind == ChildKind::None) return;
  switch (active.Kind) {
    case ChildKind::DataLogger: {
      QPointer<TfrmDataLogger> logger(static_cast<TfrmDataLogger*>(active.Window));
      frmPrintOption = new TfrmPrintOption(owner_);
      FreeOnExit<TfrmPrintOption> freeOption(frmPrintOption);
      const int choice = frmPrintOption->ShowModal();
      // The window may have been closed while the choice was open.
      if (!logger) return;
      if (choice == 1) logger->PESGraph1->PEactions(sgPrintDialog);
      if (choice == 3) PrintGrid(*logger->Grid1);
      break;
    }
    case ChildKind::Graph:
      static_cast<TfrmGraph*>(active.Window)->PESGraph1->PEactions(sgPrintDialog);
      break;
    case ChildKind::List:
      PrintGrid(*static_cast<TfrmList*>(active.Window)->Grid1);
      break;
    case ChildKind::None:
      break;
  }
}

void TablePrinting::PrintGrid(TStringGrid& grid) {
  QPointer<TStringGrid> source(&grid);
  const int last = grid.RowCount() - 1;
  const std::optional<RowRange> range = TakeRange(owner_, QStringLiteral("Print Range"), last, last);
  if (!range || !source) return;
  QPrinter& setUp = printer_();
  setUp.setPageOrientation(QPageLayout::Portrait);
  const QFont font = TablePrintFont(labelFont_());

  // With no printer installed the job would have nowhere to go: it goes to a PDF file instead.
  QPrinter* target = &setUp;
  QPrinter pdf(QPrinter::HighResolution);
  if (!PrinterHasTarget(setUp, AvailablePrinters())) {
    const QString fileName = AskPdfFileName();
    if (fileName.isEmpty() || !source) return;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setPageLayout(setUp.pageLayout());
    target = &pdf;
  }
  target->setResolution(TablePrintLayout::kDotsPerInch);

  frmPrintProgress = new TfrmPrintProgress(owner_);
  FreeOnExit<TfrmPrintProgress> freeProgress(frmPrintProgress);
  TfrmPrintProgress& progress = *frmPrintProgress;
  progress.setWindowTitle(QStringLiteral("Print Progress"));
  progress.Label1->setText(QStringLiteral("printing"));
  progress.ProgressBar1->setRange(0, static_cast<int>(range->Count()));
  progress.ProgressBar1->setValue(0);
  progress.show();
  progress.SetModalResult(mrNone);

  QPainter painter;
  if (!painter.begin(target)) CannotPrint(*target);
  SetUpTablePainter(painter, *target, font);
  // Nothing here processes window messages, so the grid stays as it is while its rows are drawn.
  int c = 1;
  for (int64_t r = range->From; r <= range->To; ++r, ++c) {
    progress.ProgressBar1->setValue(c);
    const PrintedRowPlace place = PlaceRow(c);
    if (place.BeginsPage) {
      if (c != 1 && !target->newPage()) CannotPrint(*target);
      DrawPrintFrame(painter);
      SetUpTablePainter(painter, *target, font);
      DrawTexts(painter, HeaderTexts(RowCells(grid, 0)));
    }
    DrawTexts(painter, RowTexts(RowCells(grid, static_cast<int>(r)), place.Y));
    if (progress.ModalResult() == mrCancel) break;
  }
  if (!painter.end()) CannotPrint(*target);
}

QString TablePrinting::AskPdfFileName() {
  QPointer<QFileDialog> dialog = new QFileDialog(owner_, QStringLiteral("Print to file"));
  dialog->setObjectName(QStringLiteral("PrintToFileDialog"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilter(QStringLiteral("PDF files (*.pdf)"));
  dialog->setDefaultSuffix(QStringLiteral("pdf"));
  const bool chosen = dialog->exec() == QDialog::Accepted;
  QString name;
  if (dialog) {
    if (chosen && !dialog->selectedFiles().isEmpty()) name = dialog->selectedFiles().first();
    delete dialog.data();
  }
  return name;
}
