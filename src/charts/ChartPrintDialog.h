#pragma once
// The chart's print dialog: a printer of the system or a PDF file, and the page's orientation.
// OK's caller prints with Print; the chart fills the page with its own proportions. The file
// starts as the one the last chart print went to, and OK asks before a file that is there is
// replaced.
#include <QDialog>

class PESGraph;
class QComboBox;
class QLineEdit;
class QPagedPaintDevice;
class QPainter;
class QPushButton;
class QRadioButton;
class QRectF;

class TChartPrintDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TChartPrintDialog(QWidget* parent);

  // Prints the chart as the dialog is set; false when nothing could be printed (no file name, a
  // printer that does not open). A file that cannot be created, or written whole, raises the
  // error that says so and why, and the file that was there stays.
  bool Print(PESGraph& chart) const;
  // Where Print prints: the printer's name, or the PDF file's.
  QString Target() const;

  QComboBox* cmbPrinter = nullptr;  // the system's printers, then "PDF file"
  QLineEdit* edtFileName = nullptr;
  QPushButton* btnBrowse = nullptr;
  QRadioButton* rbPortrait = nullptr;
  QRadioButton* rbLandscape = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 protected:
  void accept() override;

 private:
  bool PdfChosen() const;
  void UpdateFileControls();
};

// Draws the chart onto the page of a printer or PDF writer, as large as the page allows with the
// proportions it has on screen. False when the device cannot be drawn on.
bool PrintChart(PESGraph& chart, QPagedPaintDevice& device);
// The drawing of PrintChart onto a page of `page` device pixels, on any device.
void DrawChartOnPage(PESGraph& chart, QPainter& painter, const QRectF& page);
