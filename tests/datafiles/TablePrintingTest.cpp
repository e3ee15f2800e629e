// Printing tables and the Print command: the pages of a PDF read back with the poppler tools, the
// dialogs through their modal loops.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>

#include "AtomicFileWriter.h"
#include "AwkwardFiles.h"
#include "ChartFixture.h"
#include "ChartPrintDialog.h"
#include "FileDialogs.h"
#include "MonitorFixture.h"
#include "PdfPages.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "StringGrid.h"
#include "TablePainter.h"
#include "TablePrintLayout.h"
#include "TablePrinting.h"
#include "TestHome.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UList.h"
#include "UPrintOption.h"
#include "UPrintProgress.h"
#include "UScope.h"

namespace {
constexpr double kPointsPerUnit = 72.0 / TablePrintLayout::kDotsPerInch;

// A cell's text: the row number in column 0, else a letter for the column and the row number, so
// every printed word tells where it came from.
QString CellText(int col, int row) {
  static const char kLetters[] = "NdthTpu";
  return col == 0 ? QString::number(row) : QLatin1Char(kLetters[col]) + QString::number(row);
}

// The print-to-file dialog as the user answers it: the file it offers, or else the next of
// `Answers`, an empty one being Cancel. It keeps what it offered each time.
struct PrintFileAnswers : TFileDialog {
  std::deque<QString> Answers;
  QStringList Offered;
  bool Execute() override {
    Offered << FileName;
    if (Answers.empty()) return !FileName.isEmpty();
    const QString answer = Answers.front();
    Answers.pop_front();
    if (answer.isEmpty()) return false;
    FileName = answer;
    return true;
  }
};

class TablePrintingTest : public WithTestApp, public ::testing::Test {
 protected:
  TablePrintingTest() {
    printing.AvailablePrinters = [] { return QStringList(); };
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    label.setFont(font);
    area.resize(900, 700);
    area.show();
  }

  // A list window from a file with `rows` data rows, active in the area.
  TfrmList* MakeList(int rows) {
    auto* list = new TfrmList(windows);
    list->setWindowTitle(dir.filePath(QStringLiteral("readings.txt")));
    list->ShowInMdiArea(area);
    list->Grid1->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
      for (int c = 0; c < 7; ++c) list->Grid1->SetCell(c, r, CellText(c, r));
    return list;
  }

  // Prints `grid`, answering the range dialog with "&All", or "&Select" from ... to ...
  void Print(TStringGrid& grid, const QString& from = QString(), const QString& to = QString()) {
    WhenModalOpens([from, to](QWidget* modal) {
      auto* scope = qobject_cast<TfrmScope*>(modal);
      ASSERT_TRUE(scope);
      if (!from.isNull()) {
        scope->radNo->setChecked(true);
        scope->edtSelFrom->setText(from);
        scope->edtSelTo->setText(to);
      }
      scope->BitBtn1->click();
    });
    Guarded([&] { printing.PrintGrid(grid); });
  }

  // Runs Print; the names of the windows it opens, in order. The print choice is answered with
  // `choice`, the range dialog confirmed, any other dialog cancelled.
  QStringList PrintOpens(int choice = 2) {
    QStringList opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&opened, choice] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || (!opened.isEmpty() && opened.last() == dialog->objectName())) return;
      opened << dialog->objectName();
      if (auto* option = qobject_cast<TfrmPrintOption*>(dialog)) {
        option->SetModalResult(choice);
      } else if (auto* scope = qobject_cast<TfrmScope*>(dialog)) {
        scope->BitBtn1->click();
      } else {
        dialog->reject();
      }
    });
    poll.start(10);
    Guarded([this] { printing.Print1Click(); });
    return opened;
  }

  // Where a point of the page's layout lands on the PDF page, in points from the paper's corner.
  QPointF OnPaper(int x, int y) const {
    const QRectF area = printer.pageRect(QPrinter::Point);
    return {area.left() + x * kPointsPerUnit, area.top() + y * kPointsPerUnit};
  }

  // The row numbers printed in column 0 of a page, top down, each with the top of its text in
  // layout units. Word boxes come from the font the PDF holds, so heights are taken from the
  // header's box on the same page, which stands at 320.
  std::vector<std::pair<int, int>> NumberedRows(const PdfPage& page) const {
    std::vector<std::pair<int, int>> rows;
    const auto column = page.WordsAtX(OnPaper(250, 0).x());
    const auto header = std::find_if(column.begin(), column.end(),
                                     [](const PdfWord& w) { return w.Text == QLatin1String("NO"); });
    if (header == column.end()) return rows;
    for (const PdfWord& w : column) {
      if (&w == &*header) continue;
      rows.emplace_back(w.Text.toInt(),
                        TablePrintLayout::kHeaderY + qRound((w.YMin - header->YMin) / kPointsPerUnit));
    }
    return rows;
  }

  QTemporaryDir dir;
  TempProgramFolder folder;
  QString pdf = dir.filePath(QStringLiteral("table.pdf"));
  QWidget owner;
  QLabel label;
  QMdiArea area;
  TOpenWindows windows;
  QPrinter printer{QPrinter::HighResolution};
  PrintFileAnswers printFile;
  TablePrinting printing{area, &owner, [this]() -> QPrinter& { return printer; },
                         [this] { return label.font(); }, printFile};
  RecordedBoxes boxes;
};

// Whether the page's pixel row at layout height y is dark across the layout's x0..x1.
bool RuleAcross(const QImage& page, double unitsToPixels, QPointF origin, int y, int x0, int x1) {
  const int py = qRound(origin.y() + y * unitsToPixels);
  for (int dy = -1; dy <= 1; ++dy) {
    int dark = 0, all = 0;
    for (int x = qRound(origin.x() + x0 * unitsToPixels); x <= qRound(origin.x() + x1 * unitsToPixels);
         ++x, ++all)
      if (qGray(page.pixel(x, py + dy)) < 160) ++dark;
    if (dark > all * 9 / 10) return true;
  }
  return false;
}
}  // namespace

TEST_F(TablePrintingTest, ARowsTableFillsPagesOfFiftyEachWithFrameRulesAndHeader) {
  TfrmList* list = MakeList(120);
  Print(*list->Grid1);
  ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(QLatin1Char('\n')).toStdString();

  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 3u);
  const int firstRow[] = {1, 51, 101};
  const int rowCount[] = {50, 50, 20};
  const char* const header[] = {"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"};
  for (int p = 0; p < 3; ++p) {
    const PdfPage& page = pages[p];
    EXPECT_LT(page.Size.width(), page.Size.height()) << "portrait";
    for (int c = 0; c < 7; ++c) {
      const QPointF at = OnPaper(TablePrintLayout::kHeaderX[c], TablePrintLayout::kHeaderY);
      const auto words = page.WordsAtX(at.x());
      const bool found = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
        // The box's top depends on the font's ascent, the baseline on the layout's.
        return w.Text == QLatin1String(header[c]) && std::abs(w.YMin - at.y()) < 3.0;
      });
      EXPECT_TRUE(found) << "page " << p + 1 << " header " << header[c];
    }
    const auto rows = NumberedRows(page);
    ASSERT_EQ(rows.size(), static_cast<size_t>(rowCount[p])) << "page " << p + 1;
    for (int k = 0; k < rowCount[p]; ++k) {
      EXPECT_EQ(rows[k].first, firstRow[p] + k);
      EXPECT_NEAR(rows[k].second, 500 + 100 * k, 2) << "row " << rows[k].first;
    }
    // The first row of the page in every column.
    for (int c = 1; c < 7; ++c) {
      const auto words = page.WordsAtX(OnPaper(TablePrintLayout::kRowX[c], 0).x());
      EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                              [&](const PdfWord& w) { return w.Text == CellText(c, firstRow[p]); }))
          << "page " << p + 1 << " column " << c;
    }
  }

  // Ten points bold on paper: a word is about as high as the font's size, not a pixel's.
  const PdfWord& no = pages[0].Words.front();
  EXPECT_GT(no.YMax - no.YMin, 9.0);
  EXPECT_LT(no.YMax - no.YMin, 14.0);

  // The last page, with 20 rows, still has every rule; between the rules the paper is blank.
  constexpr int dpi = 150;
  const double scale = static_cast<double>(dpi) / TablePrintLayout::kDotsPerInch;
  const QImage last = PdfPageImage(pdf, 3, dpi);
  ASSERT_FALSE(last.isNull());
  const QPointF origin = OnPaper(0, 0) * dpi / 72.0;
  // Across the two empty cells on the right, where no text stands.
  std::vector<int> rules{250, 460, 470, 5500};
  for (int y = 570; y <= 5370; y += 100) rules.push_back(y);
  for (int y : rules) EXPECT_TRUE(RuleAcross(last, scale, origin, y, 3300, 4450)) << "rule at " << y;
  for (int y = 620; y <= 5420; y += 100) EXPECT_FALSE(RuleAcross(last, scale, origin, y, 3300, 4450)) << y;
  // Down the page: the frame's sides and the eight column rules.
  const QTransform across(0, 1, 1, 0, 0, 0);
  const QImage turned = last.transformed(across);
  const QPointF turnedOrigin(origin.y(), origin.x());
  for (int x : {150, 510, 980, 1450, 2000, 2300, 2930, 3230, 3650, 4500})
    EXPECT_TRUE(RuleAcross(turned, scale, turnedOrigin, x, 300, 5450)) << "column rule at " << x;
}

// A device of another resolution than the layout's gets the same pages: on each, the texts stand
// where the layout puts them, at ten points.
TEST_F(TablePrintingTest, EveryPageIsAlikeOnADeviceOfAnotherResolution) {
  for (const int dpi : {300, 1200}) {
    SCOPED_TRACE(dpi);
    {
      QPdfWriter writer(pdf);
      writer.setResolution(dpi);
      QPainter painter(&writer);
      TablePages pages(painter, writer, TablePrintFont(label.font()));
      TableCells header{"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"};
      for (int c = 1; c <= 120; ++c) {
        TableCells row;
        for (int col = 0; col < 7; ++col) row[col] = CellText(col, c);
        ASSERT_TRUE(pages.DrawRow(c, header, row));
      }
    }
    const std::vector<PdfPage> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    const PdfWord first = pages[0].Words.front();
    ASSERT_EQ(first.Text, QStringLiteral("NO"));
    EXPECT_GT(first.YMax - first.YMin, 9.0);
    EXPECT_LT(first.YMax - first.YMin, 14.0);
    for (int p = 0; p < 3; ++p) {
      const PdfWord& no = pages[p].Words.front();
      EXPECT_EQ(no.Text, QStringLiteral("NO")) << "page " << p + 1;
      EXPECT_NEAR(no.XMin, first.XMin, 0.5) << "page " << p + 1;
      EXPECT_NEAR(no.YMin, first.YMin, 0.5) << "page " << p + 1;
      EXPECT_NEAR(no.YMax - no.YMin, first.YMax - first.YMin, 0.2) << "page " << p + 1;
      // The first and the last row number of the page, where the layout puts them below the header.
      const auto rows = NumberedRows(pages[p]);
      ASSERT_FALSE(rows.empty()) << "page " << p + 1;
      EXPECT_NEAR(rows.front().second, TablePrintLayout::kFirstRowY, 2) << "page " << p + 1;
      EXPECT_NEAR(rows.back().second, TablePrintLayout::kFirstRowY + 100 * (rows.size() - 1), 2);
      // The header's columns stand as far apart as on paper at the layout's resolution.
      EXPECT_NEAR(pages[p].Words[1].XMin - no.XMin,
                  (TablePrintLayout::kHeaderX[1] - TablePrintLayout::kHeaderX[0]) * kPointsPerUnit, 1.0);
    }
  }
}

TEST_F(TablePrintingTest, SelectedRangesAreBroughtInsideTheTable) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::vector<int>> pages;  // the rows on each page
  };
  std::vector<int> tenTo59, sixty{60};
  for (int r = 10; r <= 59; ++r) tenTo59.push_back(r);
  const Case cases[] = {
      {"5", "3", {{3, 4, 5}}},          {"0", "2", {{1, 2}}},
      {"-4", "-2", {{2, 3, 4}}},        {"10", "60", {tenTo59, sixty}},
      {"69", "2147483647", {{69, 70}}}, {"-2147483648", "69", {{69, 70}}},
  };
  TfrmList* list = MakeList(70);
  for (const Case& c : cases) {
    QFile::remove(pdf);
    Print(*list->Grid1, QLatin1String(c.from), QLatin1String(c.to));
    const auto pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), c.pages.size()) << c.from << ".." << c.to;
    for (size_t p = 0; p < pages.size(); ++p) {
      std::vector<int> numbers;
      for (const auto& [number, y] : NumberedRows(pages[p])) numbers.push_back(number);
      EXPECT_EQ(numbers, c.pages[p]) << c.from << ".." << c.to << " page " << p + 1;
    }
  }
  EXPECT_TRUE(boxes.Errors.isEmpty());
  EXPECT_TRUE(boxes.Messages.isEmpty());
  // The 51st row of a range opens page 2 at the top.
  Print(*list->Grid1, QStringLiteral("10"), QStringLiteral("60"));
  const auto second = NumberedRows(ReadPdfPages(pdf).at(1));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(second[0].second, 500, 2);
}

TEST_F(TablePrintingTest, AListWithOnlyItsEmptyFirstRowPrintsOnePageWithTheHeaderInPortrait) {
  auto* list = new TfrmList(windows);
  list->ShowInMdiArea(area);
  // The printer set-up chose landscape; tables are printed upright all the same.
  printer.setPageOrientation(QPageLayout::Landscape);
  Print(*list->Grid1);
  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].Size.width(), pages[0].Size.height());
  QStringList words;
  for (const PdfWord& w : pages[0].Words) words << w.Text;
  EXPECT_EQ(words, QStringList({"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"}));
}

TEST_F(TablePrintingTest, APrintToAFileAsksForItEveryTimeOfferingTheLastOne) {
  TfrmList* list = MakeList(3);
  // Printer Setup chose a file, where an earlier print went: it is offered, not replaced unasked.
  WriteBytes(pdf, "the user's own file");
  const QString other = dir.filePath(QStringLiteral("other.pdf"));
  printFile.Answers = {other};
  Print(*list->Grid1);
  EXPECT_EQ(printFile.Offered, QStringList{pdf});
  EXPECT_EQ(ReadBytes(pdf), QByteArray("the user's own file"));
  ASSERT_EQ(ReadPdfPages(other).size(), 1u);
  // The next print offers the file the last one went to; Cancel there prints nothing.
  QFile::remove(other);
  printFile.Answers = {QString()};
  Print(*list->Grid1);
  EXPECT_EQ(printFile.Offered.last(), other);
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_TRUE(frmPrintProgress.isNull());
  EXPECT_TRUE(boxes.Errors.isEmpty());

  // No printer installed, and nothing chosen in the printer set-up: a file is asked for as well.
  QPrinter fresh(QPrinter::HighResolution);
  fresh.setOutputFileName(QString());
  PrintFileAnswers freshFile;
  freshFile.Answers = {QString(), other};
  TablePrinting bare(
      area, &owner, [&fresh]() -> QPrinter& { return fresh; }, [this] { return label.font(); }, freshFile);
  bare.AvailablePrinters = [] { return QStringList(); };
  for (int i = 0; i < 2; ++i) {
    WhenModalOpens([](QWidget* modal) { qobject_cast<TfrmScope*>(modal)->BitBtn1->click(); });
    Guarded([&] { bare.PrintGrid(*list->Grid1); });
    EXPECT_EQ(freshFile.Offered.size(), i + 1);
    // Cancelled, nothing is printed and nothing is said; then the file chosen is printed.
    EXPECT_EQ(QFile::exists(other), i == 1);
  }
  EXPECT_TRUE(boxes.Errors.isEmpty());
  EXPECT_EQ(ReadPdfPages(other).size(), 1u);
}

// A print to a file that cannot be written whole (files may not grow beyond a few KiB here, as
// on a full disk) says so and leaves the file that was there, with nothing of its own beside it.
TEST_F(TablePrintingTest, APrintThatCannotBeWrittenWholeKeepsTheFileThatWasThere) {
  RecordingGraphHost host;
  TSharedRecords records;
  auto* graph = new TfrmGraph(records, host);
  graph->ShowInMdiArea(area);
  TfrmList* list = MakeList(120);
  for (QWidget* window : {static_cast<QWidget*>(list), static_cast<QWidget*>(graph)}) {
    SCOPED_TRACE(window->metaObject()->className());
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    WriteBytes(pdf, "the user's own file");
    boxes.Errors.clear();
    {
      FileSizeLimit limit(4096);
      WhenModalOpens([this](QWidget* modal) {
        if (auto* scope = qobject_cast<TfrmScope*>(modal)) return scope->BitBtn1->click();
        auto* chart = qobject_cast<TChartPrintDialog*>(modal);
        ASSERT_TRUE(chart);
        chart->cmbPrinter->setCurrentIndex(chart->cmbPrinter->count() - 1);
        chart->edtFileName->setText(pdf);
        WhenModalOpens(
            [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        chart->BitBtnOK->click();
      });
      Guarded([this] { printing.Print1Click(); });
    }
    EXPECT_EQ(ReadBytes(pdf), QByteArray("the user's own file"));
    EXPECT_EQ(boxes.Errors, QStringList{WriteFailureMessage(pdf, QStringLiteral("File too large"))});
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("table.pdf")});
  }
}

TEST_F(TablePrintingTest, AJobThatCannotStartIsReportedAndARangeThatIsNoNumberPrintsNothing) {
  TfrmList* list = MakeList(3);
  // The file cannot be made: the user learns why, as from a save.
  const QString readOnly = dir.filePath(QStringLiteral("read-only.pdf"));
  WriteBytes(readOnly, "kept");
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
  const struct {
    QString file;
    const char* reason;
  } unwritable[] = {
      {dir.filePath(QStringLiteral("no such folder/table.pdf")), "No such file or directory"},
      {readOnly, "Access denied"},
  };
  for (const auto& c : unwritable) {
    SCOPED_TRACE(c.file.toStdString());
    boxes.Errors.clear();
    printer.setOutputFileName(c.file);
    Print(*list->Grid1);
    EXPECT_EQ(boxes.Errors, QStringList{QStringLiteral("Cannot print to %1. %2").arg(c.file, c.reason)});
    EXPECT_TRUE(frmPrintProgress.isNull());
    EXPECT_TRUE(frmScope.isNull());
  }
  EXPECT_EQ(ReadBytes(readOnly), QByteArray("kept"));

  printer.setOutputFileName(pdf);
  Print(*list->Grid1, QStringLiteral("1"), QStringLiteral("two"));
  EXPECT_EQ(boxes.Messages, QStringList{QStringLiteral("invalid integer")});
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(TablePrintingTest, PrintActsOnTheActiveWindowByItsKind) {
  RecordingGraphHost host;
  TSharedRecords records;
  auto* graph = new TfrmGraph(records, host);
  graph->setWindowTitle(QStringLiteral("Real-Time Graph"));
  graph->ShowInMdiArea(area);
  EXPECT_EQ(PrintOpens(), QStringList{"ChartPrintDialog"});

  TfrmList* list = MakeList(2);
  EXPECT_EQ(area.currentSubWindow()->widget(), list);
  EXPECT_EQ(PrintOpens(), QStringList{"frmScope"});

  // A window that is neither a graph nor a table: nothing opens, nothing is said.
  auto* other = new QWidget;
  area.addSubWindow(other)->show();
  area.setActiveSubWindow(area.subWindowList().last());
  EXPECT_TRUE(PrintOpens().isEmpty());
  EXPECT_TRUE(boxes.Messages.isEmpty());
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

namespace {
struct NoFileDialogs : FileDialogs {
  struct Never : TFileDialog {
    bool Execute() override { return false; }
  } open, save;
  TFileDialog& OpenDialog() override { return open; }
  TFileDialog& SaveDialog() override { return save; }
};
}  // namespace

TEST_F(TablePrintingTest, TheDataLoggerAsksWhetherToPrintItsGraphOrItsTable) {
  VirtualClock clock;
  FakeDevices devices{clock};
  FakeComPort port{clock, devices};
  RecordingMainWindow mainSide;
  RecordingGraphHost graphs;
  NoFileDialogs dialogs;
  ExclusiveExchange exchange;
  TSharedRecords records;
  auto* logger =
      new TfrmDataLogger(LoggerServices{records, MainPort{port, clock, records.MeterLink, mainSide, mainSide},
                                        graphs, dialogs, exchange, owner, area});
  logger->ShowInMdiArea(area, QRect(0, 0, 800, 500));

  EXPECT_EQ(PrintOpens(1), QStringList({"frmPrintOption", "ChartPrintDialog"}));
  EXPECT_EQ(PrintOpens(2), QStringList({"frmPrintOption"}));
  EXPECT_TRUE(frmPrintOption.isNull());

  // "Print Text" prints the record table under its own header.
  EXPECT_EQ(PrintOpens(3), QStringList({"frmPrintOption", "frmScope"}));
  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].Words.size(), 4u);
  EXPECT_EQ(pages[0].Words[3].Text, QStringLiteral("%RH"));
  EXPECT_TRUE(boxes.Errors.isEmpty());
}
