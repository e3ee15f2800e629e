#pragma once
// The file commands in a main window of their own: an MDI area, file dialogs that answer from a
// script, a host that counts what it is asked, the message box and the error box recorded, and a
// temporary folder for the files. Text files are UTF-8 whatever locale the tests run under.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "ChartFixture.h"
#include "DateTime.h"
#include "ExclusiveExchange.h"
#include "FakeComPort.h"
#include "FileCommands.h"
#include "FileDialogs.h"
#include "LocaleFormats.h"
#include "ModalDialogs.h"
#include "NumberFormat.h"
#include "PESGraph.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "RecordingGraphHost.h"
#include "ShowMessage.h"
#include "StringGrid.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UList.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "VirtualClock.h"

// Each Execute takes the next answer: a file name, or an empty text for Cancel.
class ScriptedFileDialog : public TFileDialog {
 public:
  std::deque<QString> Answers;
  int Executions = 0;
  bool Execute() override {
    ++Executions;
    if (Answers.empty()) return false;
    const QString answer = Answers.front();
    Answers.pop_front();
    if (answer.isEmpty()) return false;
    FileName = answer;
    return true;
  }
};

class ScriptedDialogs : public FileDialogs {
 public:
  ScriptedFileDialog Open, Save;
  TFileDialog& OpenDialog() override { return Open; }
  TFileDialog& SaveDialog() override { return Save; }
};

class CountingHost : public FileCommandsHost {
 public:
  int OpenRecCalls = 0;
  int SaveRecCalls = 0;
  bool Busy = false;
  void OpenRecFile() override { ++OpenRecCalls; }
  void SaveRecFile() override { ++SaveRecCalls; }
  bool ExchangeBusy() const override { return Busy; }
};

// The link's sides a data-logger window is made with; the file commands never use them.
class IdleLink : public ReceiveBinding, public LinkTimer {
 public:
  void AttachReceiveHandler() override {}
  void DetachReceiveHandler() override {}
  void SetTimerEnabled(bool) override {}
  int TimerInterval() const override { return 700; }
  void SetTimerInterval(int) override {}
};

// What the user does in the range dialog: "&All", or "&Select" with two texts.
struct RangeAnswer {
  bool all = true;
  QString from, to;
};

class FileCommandsTest : public ::testing::Test, public WithTestApp {
 protected:
  FileCommandsTest() {
    previousCodec_ = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    window.resize(1000, 700);
    window.setCentralWidget(area);
    window.show();
  }
  ~FileCommandsTest() override {
    QTextCodec::setCodecForLocale(previousCodec_);
    RestoreSystemLocale();
  }

  QString Path(const QString& name) const { return folder.filePath(name); }

  static std::function<void(QWidget*)> Choose(int result) {
    return [result](QWidget* modal) {
      auto* choice = qobject_cast<TfrmOpenSave*>(modal);
      ASSERT_NE(choice, nullptr);
      QPushButton* button = result == 1   ? choice->btnOpenSets
                            : result == 7 ? choice->btnOpenSingleSet
                            : result == 9 ? choice->btnOpenGraph
                                          : choice->Button1;
      button->click();
    };
  }
  // Notes the choice dialog's caption and button texts into `texts`, then chooses `result`.
  static std::function<void(QWidget*)> ReadChoices(QStringList& texts, int result) {
    return [&texts, result](QWidget* modal) {
      auto* choice = qobject_cast<TfrmOpenSave*>(modal);
      ASSERT_NE(choice, nullptr);
      texts << choice->windowTitle() << choice->btnOpenSets->text() << choice->btnOpenSingleSet->text()
            << choice->btnOpenGraph->text();
      Choose(result)(modal);
    };
  }
  static std::function<void(QWidget*)> Range(RangeAnswer answer, bool ok = true) {
    return [answer, ok](QWidget* modal) {
      auto* scope = qobject_cast<TfrmScope*>(modal);
      ASSERT_NE(scope, nullptr);
      if (!answer.all) {
        scope->radNo->setChecked(true);
        scope->edtSelFrom->setText(answer.from);
        scope->edtSelTo->setText(answer.to);
      }
      (ok ? scope->BitBtn1 : scope->BitBtn2)->click();
    };
  }

  // A list window in the area with `rows` data rows of texts "r<row>c<col>".
  TfrmList* MakeList(int rows, const QString& caption = QStringLiteral("Tabular")) {
    auto* list = new TfrmList(records.OpenWindows);
    list->setWindowTitle(caption);
    list->ShowInMdiArea(*area);
    list->FormShow();
    if (rows > 0) list->Grid1->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      list->Grid1->SetCell(0, r, QString::number(r));
      for (int c = 1; c < 7; ++c) list->Grid1->SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    return list;
  }

  // A graph window in the area whose chart holds `points` points a minute apart from 2024-03-01
  // 10:00; point p has the values p, p + 0.25 and -p, except that every point in `undrawn` holds
  // the null value.
  TfrmGraph* MakeGraph(int points, const QString& caption = QStringLiteral("Graph"),
                       std::vector<int> undrawn = {}) {
    auto* graph = new TfrmGraph(records, graphHost);
    graph->setWindowTitle(caption);
    graph->ShowInMdiArea(*area);
    PESGraph& chart = *graph->PESGraph1;
    chart.SetSubsets(3);
    chart.SetPoints(points);
    chart.SetYAxisLabel(QStringLiteral("C"));
    for (int p = 0; p < points; ++p) {
      const bool none = std::find(undrawn.begin(), undrawn.end(), p) != undrawn.end();
      const float values[3] = {static_cast<float>(p), p + 0.25f, static_cast<float>(-p)};
      for (int s = 0; s < 3; ++s) {
        chart.SetXDataII(s, p, EncodeDateTime(2024, 3, 1, 10, p % 60, 0) + (p / 60) / 24.0);
        chart.SetYData(s, p, none ? 999.9f : values[s]);
      }
    }
    return graph;
  }

  // A data-logger window in the area whose record table holds `rows` rows and whose chart holds
  // `points` points.
  TfrmDataLogger* MakeDataLogger(int rows, int points) {
    auto* logger =
        new TfrmDataLogger(LoggerServices{records, MainPort{port, clock, records.MeterLink, link, link},
                                          graphHost, dialogs, exchange, window, *area});
    records.OpenWindows.DataLogger = logger;
    logger->ShowInMdiArea(*area, QRect(0, 0, 800, 500));
    logger->Grid1->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c < 7; ++c) logger->Grid1->SetCell(c, r, QStringLiteral("d%1c%2").arg(r).arg(c));
    PESGraph& chart = *logger->PESGraph1;
    chart.SetSubsets(3);
    chart.SetPoints(points);
    for (int p = 0; p < points; ++p)
      for (int s = 0; s < 3; ++s) chart.SetXDataII(s, p, EncodeDateTime(2024, 3, 1, 10, p, 0));
    Activate(logger);
    return logger;
  }

  void Activate(QWidget* child) {
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->widget() == child) area->setActiveSubWindow(sub);
  }

  QByteArray FileBytes(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList Lines(const QString& path) const {
    QStringList lines = QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // The list windows of the area, newest last.
  std::vector<TfrmList*> Lists() const {
    std::vector<TfrmList*> lists;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
      if (auto* list = qobject_cast<TfrmList*>(sub->widget())) lists.push_back(list);
    return lists;
  }
  std::vector<TfrmGraph*> Graphs() const {
    std::vector<TfrmGraph*> graphs;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
      if (auto* graph = qobject_cast<TfrmGraph*>(sub->widget())) graphs.push_back(graph);
    return graphs;
  }
  // Columns 1 to 6 of a grid row, joined by '|'.
  static QString RowText(TStringGrid& grid, int row) {
    QStringList cells;
    for (int c = 1; c < 7; ++c) cells << grid.Cell(c, row);
    return cells.join(QLatin1Char('|'));
  }

  QTemporaryDir folder;
  TempProgramFolder programFolder;  // the chart template of the data-logger window goes there
  TSharedRecords records;
  QMainWindow window;
  QMdiArea* area = new QMdiArea;
  RecordingGraphHost graphHost;
  ScriptedDialogs dialogs;
  CountingHost host;
  VirtualClock clock;
  FakeDevices devices{clock};
  FakeComPort port{clock, devices};
  IdleLink link;
  ExclusiveExchange exchange;
  FileCommands commands{records, *area, graphHost, dialogs, host, &window};
  RecordedBoxes boxes;

 private:
  QTextCodec* previousCodec_ = nullptr;
};
