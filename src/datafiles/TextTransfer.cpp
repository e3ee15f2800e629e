// The text export of charts and grids and the text import into list windows, as commands of
// FileCommands. The export loops process no window messages: an export runs to its end, so it is
// kept fast rather than interruptible.
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <memory>

#include "FileCommands.h"
#include "FileDialogs.h"
#include "PESGraph.h"
#include "RowRange.h"
#include "ShowMessage.h"
#include "StringGrid.h"
#include "SystemServices.h"
#include "TextFiles.h"
#include "UList.h"
#include "UPrintProgress.h"
#include "UProgress.h"

namespace {
int BarMaximum(const RowRange& range) {
  return static_cast<int>(std::min<int64_t>(range.Count(), std::numeric_limits<int>::max()));
}

// The bar follows the line counter in steps it can show: a bar is a few hundred pixels wide, and
// moving it a million times costs more than writing the lines.
class BarPosition {
 public:
  BarPosition(QProgressBar& bar, int maximum)
      : bar_(bar), maximum_(maximum), step_(std::max(1, maximum / 1000)) {}
  void Set(int line) {
    if (line % step_ == 0 || line == maximum_) bar_.setValue(line);
  }

 private:
  QProgressBar& bar_;
  int maximum_;
  int step_;
};

// A file that cannot be created ends the export: its progress window goes first, then the user
// learns why.
bool OpenExportFile(TextFileWriter& file, QWidget* progress) {
  if (file.Open()) return true;
  delete progress;
  ShowMessage(file.OpenFailureMessage());
  return false;
}

// The file put in its place, or, should its last writes fail (a full disk), the old one kept and
// the user told; the progress window goes first, so that nothing stands over the message.
void CommitExportFile(TextFileWriter& file, QWidget* progress) {
  const bool written = file.Commit();
  delete progress;
  if (!written) ShowMessage(file.WriteFailureMessage());
}
}  // namespace

void FileCommands::ExportGraphText(PESGraph& chart, const QString& fileName, QChar separator, bool realTime) {
  QPointer<PESGraph> guard(&chart);
  const int points = chart.Points();
  const int allTo = realTime ? records_.RealTimePlot.PointCount : points;
  const std::optional<RowRange> range = TakeRange(nullptr, QStringLiteral("Save File"), allTo, points);
  if (!range || !guard) return;

  // Freed when the export ends, unless the main window went first and took it along.
  frmProgress = new TfrmProgress(&mdiArea_);
  struct FreeProgress {
    ~FreeProgress() { delete frmProgress.data(); }
  } freeProgress;
  TfrmProgress* progress = frmProgress;
  progress->setWindowTitle(QStringLiteral("Saving Progress"));
  progress->Progress1->show();
  progress->SText1->show();
  progress->BitBtn2->show();
  progress->SText1->setText(QStringLiteral("saving....."));
  progress->Progress1->setRange(0, BarMaximum(*range));
  progress->Progress1->setValue(0);
  progress->SetModalResult(0);
  BarPosition bar(*progress->Progress1, BarMaximum(*range));

  TextFileWriter file(fileName);
  if (!OpenExportFile(file, frmProgress)) return;
  const QString unit = chart.YAxisLabel();
  int line = 0;
  // Points beyond the chart hold nothing: the loop stays inside it whatever the range says.
  const int64_t last = std::min<int64_t>(range->To, points);
  for (int64_t p = range->From - 1; p < last; ++p) {
    const int i = static_cast<int>(p);
    bar.Set(++line);
    AppendGraphPointLine(file.Text(), chart.XDataII(0, i),
                         {chart.YData(0, i), chart.YData(1, i), chart.YData(2, i)}, unit, separator);
    file.LineAdded();
    if (progress->ModalResult() == 2) break;
  }
  CommitExportFile(file, frmProgress);
}

void FileCommands::ExportGrid(TStringGrid& grid) {
  QPointer<TStringGrid> guard(&grid);
  TFileDialog& dialog = dialogs_.SaveDialog();
  dialog.DefaultExt = QStringLiteral("TXT");
  dialog.Filter = TextFileFilter();
  if (!dialog.Execute() || !guard) return;
  const QString fileName = dialog.FileName;
  const int rows = grid.RowCount() - 1;
  const std::optional<RowRange> range = TakeRange(nullptr, QStringLiteral("Save File"), rows, rows);
  if (!range || !guard) return;

  frmPrintProgress = new TfrmPrintProgress(owner_);
  struct FreeProgress {
    ~FreeProgress() { delete frmPrintProgress.data(); }
  } freeProgress;
  TfrmPrintProgress* progress = frmPrintProgress;
  progress->setWindowTitle(QStringLiteral("Saving Progress"));
  progress->Label1->setText(QStringLiteral("saving....."));
  progress->ProgressBar1->setRange(0, BarMaximum(*range));
  progress->ProgressBar1->setValue(0);
  progress->show();
  progress->SetModalResult(0);
  BarPosition bar(*progress->ProgressBar1, BarMaximum(*range));

  TextFileWriter file(fileName);
  if (!OpenExportFile(file, frmPrintProgress)) return;
  const QChar separator = SeparatorForFileName(fileName);
  const int columns = grid.ColCount();
  std::vector<QString> fields(static_cast<size_t>(std::max(columns - 1, 0)));
  int line = 0;
  for (int64_t r = range->From; r <= range->To; ++r) {
    bar.Set(++line);
    grid.ReadRow(static_cast<int>(r), 1, fields.data(), columns - 1);
    AppendTextLine(file.Text(), fields.data(), columns - 1, separator);
    file.LineAdded();
    if (progress->ModalResult() == 2) break;
  }
  CommitExportFile(file, frmPrintProgress);
}

TfrmList* FileCommands::ImportTextFile(const QString& fileName) {
  const QChar separator = SeparatorForFileName(fileName);
  // The window comes first and keeps the file's name whatever happens to the reading.
  auto* list = new TfrmList(records_.OpenWindows);
  list->setWindowTitle(fileName);
  list->FormShow();
  list->ShowInMdiArea(mdiArea_);

  QFile file(fileName);
  if (!OpenFileForReading(file)) return list;
  TextRowReader reader(separator, MaxImportRows);
  std::vector<char> chunk(1 << 20);
  for (;;) {
    const qint64 got = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
    if (got <= 0 || !reader.Feed(chunk.data(), static_cast<int>(got))) break;
  }
  reader.Finish();
  file.close();

  const int count = reader.RowCount();
  list->Grid1->TakeRows(1, reader.TakeRows());
  if (reader.Full())
    ShowMessage(QStringLiteral("The file holds more lines than a list can show: the first %1 rows were read.")
                    .arg(count));
  return list;
}
