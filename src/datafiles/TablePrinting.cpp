#include "TablePrinting.h"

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
#include "FileDialogs.h"
#include "PESGraph.h"
#include "PdfFile.h"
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

// Whether a print goes to a file: the printer writes one, or the system has no printer of that name.
bool WritesFile(const QPrinter& printer, const QStringList& printers) {
  return printer.outputFormat() == QPrinter::PdfFormat || !printers.contains(printer.printerName());
}

[[noreturn]] void CannotPrint(const QString& target) {
  throw std::runtime_error(QStringLiteral("Cannot print to %1.").arg(target).toStdString());
}
}  // namespace

TablePrinting::TablePrinting(QMdiArea& mdiArea, QWidget* owner, std::function<QPrinter&()> printer,
                             std::function<QFont()> labelFont, TFileDialog& printFileDialog)
    : AvailablePrinters(&QPrinterInfo::availablePrinterNames),
      mdiArea_(mdiArea),
      owner_(owner),
      printer_(std::move(printer)),
      labelFont_(std::move(labelFont)),
      printFileDialog_(printFileDialog) {}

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

  // A print to a file asks for it every time, so that no file is replaced unasked; with no
  // printer installed the job would have nowhere to go and goes to a PDF file as well.
  std::optional<PdfFile> file;
  QString targetName = setUp.printerName();
  if (WritesFile(setUp, AvailablePrinters())) {
    targetName = AskPrintFileName(setUp);
    if (targetName.isEmpty() || !source) return;
    file.emplace(targetName, setUp.pageLayout(), TablePrintLayout::kDotsPerInch);
    if (!file->Open()) throw std::runtime_error(file->Error().toStdString());
  } else {
    setUp.setResolution(TablePrintLayout::kDotsPerInch);
  }
  QPagedPaintDevice& target = file ? static_cast<QPagedPaintDevice&>(file->Writer()) : setUp;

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
  if (!painter.begin(&target)) CannotPrint(targetName);
  TablePages pages(painter, target, font);
  // Nothing here processes window messages, so the grid stays as it is while its rows are drawn.
  int c = 1;
  for (int64_t r = range->From; r <= range->To; ++r, ++c) {
    progress.ProgressBar1->setValue(c);
    if (!pages.DrawRow(c, RowCells(grid, 0), RowCells(grid, static_cast<int>(r)))) CannotPrint(targetName);
    if (progress.ModalResult() == mrCancel) break;
  }
  if (!painter.end()) CannotPrint(targetName);
  if (file && !file->Save()) throw std::runtime_error(file->Error().toStdString());
}

QString TablePrinting::AskPrintFileName(QPrinter& setUp) {
  TFileDialog& dialog = printFileDialog_;
  // The file Printer Setup names, where the last print to a file went; with none, the one the
  // dialog kept.
  if (!setUp.outputFileName().isEmpty()) dialog.FileName = setUp.outputFileName();
  ChoosePdfFile(dialog);
  if (!dialog.Execute()) return {};
  if (setUp.outputFormat() == QPrinter::PdfFormat) setUp.setOutputFileName(dialog.FileName);
  return dialog.FileName;
}
