#include "ChartPrintDialog.h"

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "CustomizeDialog.h"
#include "Errors.h"
#include "FileDialogs.h"
#include "PESGraph.h"
#include "PdfFile.h"

namespace {
const char* const kPdfEntry = "PDF file";

// The file the last chart print of this session went to, offered by the next one.
QString& LastPrintFile() {
  static QString file;
  return file;
}
}  // namespace

TChartPrintDialog::TChartPrintDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartPrintDialog"));
  setWindowTitle(QStringLiteral("Print"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cmbPrinter = new QComboBox(this);
  cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
  cmbPrinter->addItems(QPrinterInfo::availablePrinterNames());
  cmbPrinter->addItem(QString::fromLatin1(kPdfEntry));
  const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
  const int index = defaultPrinter.isEmpty() ? -1 : cmbPrinter->findText(defaultPrinter);
  cmbPrinter->setCurrentIndex(index >= 0 ? index : 0);
  edtFileName = new QLineEdit(LastPrintFile(), this);
  edtFileName->setObjectName(QStringLiteral("edtFileName"));
  btnBrowse = new QPushButton(QStringLiteral("Browse..."), this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edtFileName, 1);
  fileRow->addWidget(btnBrowse);
  rbPortrait = new QRadioButton(QStringLiteral("Portrait"), this);
  rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
  rbLandscape = new QRadioButton(QStringLiteral("Landscape"), this);
  rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
  rbLandscape->setChecked(true);
  auto* orientation = new QHBoxLayout;
  orientation->addWidget(rbPortrait);
  orientation->addWidget(rbLandscape);
  orientation->addStretch(1);
  form->addRow(QStringLiteral("Printer"), cmbPrinter);
  form->addRow(QStringLiteral("File"), fileRow);
  form->addRow(QStringLiteral("Orientation"), orientation);
  column->addLayout(form);

  column->addWidget(OkCancelButtons(this, BitBtnOK, BitBtnCancel));

  connect(cmbPrinter, QOverload<int>::of(&QComboBox::activated), this, [this] { UpdateFileControls(); });
  connect(edtFileName, &QLineEdit::textChanged, this, [this] { UpdateFileControls(); });
  connect(btnBrowse, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      QFileDialog dialog(this, QStringLiteral("Print to file"));
      dialog.setObjectName(QStringLiteral("PrintToFileDialog"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      // OK asks before replacing the file; asking here as well would ask twice.
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
      dialog.setOption(QFileDialog::HideNameFilterDetails);
      QtFileDialog browse(dialog);
      ChoosePdfFile(browse);
      browse.FileName = edtFileName->text();
      if (browse.Execute()) edtFileName->setText(browse.FileName);
    });
  });
  UpdateFileControls();
}

bool TChartPrintDialog::PdfChosen() const { return cmbPrinter->currentText() == QLatin1String(kPdfEntry); }

void TChartPrintDialog::UpdateFileControls() {
  edtFileName->setEnabled(PdfChosen());
  btnBrowse->setEnabled(PdfChosen());
  BitBtnOK->setEnabled(!PdfChosen() || !edtFileName->text().trimmed().isEmpty());
}

void TChartPrintDialog::accept() {
  Guarded([this] {
    const QFileInfo file(Target());
    if (PdfChosen() && file.exists()) {
      QMessageBox replace(
          QMessageBox::Warning, windowTitle(),
          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
          QMessageBox::Yes | QMessageBox::No, this);
      replace.setDefaultButton(QMessageBox::No);
      if (ExecAboveAll(replace) != QMessageBox::Yes) return;
    }
    QDialog::accept();
  });
}

QString TChartPrintDialog::Target() const {
  return PdfChosen() ? edtFileName->text().trimmed() : cmbPrinter->currentText();
}

bool TChartPrintDialog::Print(PESGraph& chart) const {
  QPrinter printer(QPrinter::HighResolution);
  if (!PdfChosen()) printer.setPrinterName(cmbPrinter->currentText());
  printer.setPageOrientation(rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!PdfChosen()) return PrintChart(chart, printer);

  const QString fileName = edtFileName->text().trimmed();
  if (fileName.isEmpty()) return false;
  // The page a printer of the same set-up would give, in a file written whole or not at all.
  PdfFile file(fileName, printer.pageLayout(), printer.resolution());
  if (!file.Open()) throw std::runtime_error(file.Error().toStdString());
  if (!PrintChart(chart, file.Writer())) return false;
  if (!file.Save()) throw std::runtime_error(file.Error().toStdString());
  LastPrintFile() = fileName;
  return true;
}

bool PrintChart(PESGraph& chart, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  DrawChartOnPage(chart, painter, device.pageLayout().paintRectPixels(device.logicalDpiX()));
  return painter.end();
}

void DrawChartOnPage(PESGraph& chart, QPainter& painter, const QRectF& page) {
  // A chart is built from its state when it first shows; one that has not shown yet is built now.
  if (chart.State().Property2905 != 0) chart.PEactions(sgInvalidateImage);
  QwtPlot* plot = chart.Plot();
  // A chart never laid out on screen prints at its window's designed size.
  const QSizeF size = plot->width() > 50 && plot->height() > 50 ? QSizeF(plot->size()) : QSizeF(855, 531);
  // The renderer lays the chart out at the screen's resolution and scales it to the device's
  // itself; it is given the largest rectangle of the chart's proportions that fits the page.
  const double scale = std::min(page.width() / size.width(), page.height() / size.height());
  const QSizeF target = size * scale;
  const QRectF rect(QPointF((page.width() - target.width()) / 2, (page.height() - target.height()) / 2),
                    target);
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, true);
  // The axes frame the graph on paper; the screen's frame drawn beside them would double them.
  renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales, true);

  renderer.render(plot, &painter, rect);
}
