// Open and Save: which window gets which command, the dialogs' choices and cancels, and graph
// files into new graph windows.
#include <QDir>
#include <QFileInfo>

#include "ChartApi.h"
#include "FileCommandsFixture.h"
#include "GraphFile.h"
#include "TestHome.h"

namespace cs = kv527::chartstate;

namespace {
std::vector<uint8_t> Archive(PESGraph& chart) {
  cs::BlockHandle block = nullptr;
  uint32_t length = 0;
  cs::PEstore(chart.GethObject(), &block, &length);
  std::vector<uint8_t> bytes(cs::globalLock(block), cs::globalLock(block) + length);
  cs::globalUnlock(block);
  cs::globalUnlock(block);
  cs::globalFree(block);
  return bytes;
}
}  // namespace

TEST_F(FileCommandsTest, CancelInEitherDialogDoesNothing) {
  AnswerModals({Choose(2)});
  commands.Open1Click();
  for (int choice : {7, 9}) {
    dialogs.Open.Answers = {QString()};
    AnswerModals({Choose(choice)});
    commands.Open1Click();
  }
  EXPECT_EQ(dialogs.Open.Executions, 2);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_EQ(host.OpenRecCalls, 0);

  // Cancel in a save dialog: no range is asked for and nothing is written.
  Activate(MakeList(3));
  dialogs.Save.Answers = {QString()};
  EXPECT_FALSE(OpensModal([this] { commands.Save1Click(); }));
  Activate(MakeGraph(3));
  dialogs.Save.Answers = {QString()};
  EXPECT_FALSE(OpensModal([this] { commands.Save1Click(); }));
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(boxes.Messages.empty());
}

TEST_F(FileCommandsTest, OpenOffersItsChoicesAndHandsCollectionsToTheLogger) {
  QStringList texts;
  AnswerModals({ReadChoices(texts, 1)});
  commands.Open1Click();
  EXPECT_EQ(texts, (QStringList{"Open File", "Open a data set collection file(*.rec)",
                                "Open a data set(*.TXT,*.CSV)", "Open a Graph File(*.GHF)"}));
  EXPECT_EQ(host.OpenRecCalls, 1);
  EXPECT_EQ(dialogs.Open.Executions, 0);
  EXPECT_TRUE(frmOpenSave.isNull());

  // While a download or a data set's display runs, Open does not even ask.
  host.Busy = true;
  EXPECT_FALSE(OpensModal([this] { commands.Open1Click(); }));
}

// With ',' as the decimal separator no dialog offers comma-separated files, yet a name ending in
// ".csv" still gets commas between its fields.
TEST_F(FileCommandsTest, DecimalCommaHidesCsvYetATypedCsvNameWritesCommas) {
  EXPECT_TRUE(TextFileFilter().contains(QLatin1String("*.CSV")));
  EXPECT_TRUE(SaveGraphFilter().contains(QLatin1String("*.CSV")));
  SetLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(TextFileFilter(),
            QStringLiteral("TXT file(*.txt,data seperated by tab)|*.txt;*.TXT|All files (*.*)|*.*"));
  EXPECT_EQ(SaveGraphFilter(),
            QStringLiteral("Graph file(*.ghf)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT"));
  QStringList texts;
  AnswerModals({ReadChoices(texts, 2)});
  commands.Open1Click();
  EXPECT_EQ(texts.value(2), QStringLiteral("Open a data set(*.TXT)"));

  TfrmGraph* graph = MakeGraph(2);
  dialogs.Save.Answers = {Path("typed.csv")};
  AnswerModals({Range({})});
  commands.SaveGraph(*graph->PESGraph1, false);
  const QStringList lines = Lines(Path("typed.csv"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1], QStringLiteral("01.03.24,10:01:00,1,0,1,3,-1,0,C,"));
  EXPECT_EQ(dialogs.Save.DefaultExt, QStringLiteral("GHF"));
}

TEST_F(FileCommandsTest, SaveWithoutAGraphOrListWindowSaysSo) {
  commands.Save1Click();
  auto* panel = area->addSubWindow(new QWidget);
  panel->show();
  area->setActiveSubWindow(panel);
  commands.Save1Click();
  EXPECT_EQ(boxes.Messages, (QStringList{QStringLiteral("Did not choose any graph or list window."),
                                         QStringLiteral("Did not choose any graph or list window.")}));
  EXPECT_EQ(dialogs.Save.Executions, 0);
}

// The real-time graph writes the points it plotted, any other graph all of its points; the save
// dialog starts in the data folder, or in the program's own folder without one.
TEST_F(FileCommandsTest, GraphWindowsSaveTheirPointsTheRealTimeGraphOnlyThosePlotted) {
  records.RealTimePlot.PointCount = 4;
  records.AppSettings.DataFolder = folder.path() + QLatin1Char('/');
  Activate(MakeGraph(10, QString::fromLatin1(kRealTimeGraphCaption)));
  dialogs.Save.Answers = {Path("realtime.txt")};
  AnswerModals({Range({})});
  commands.Save1Click();
  EXPECT_EQ(Lines(Path("realtime.txt")).size(), 4);
  EXPECT_EQ(dialogs.Save.InitialDir, records.AppSettings.DataFolder);

  records.AppSettings.DataFolder.clear();
  Activate(MakeGraph(10, QStringLiteral("/data/opened.ghf")));
  dialogs.Save.Answers = {Path("opened.txt")};
  AnswerModals({Range({})});
  commands.Save1Click();
  EXPECT_EQ(Lines(Path("opened.txt")).size(), 10);
  EXPECT_EQ(dialogs.Save.InitialDir, ProgramFolder() + QLatin1Char('/'));
}

TEST_F(FileCommandsTest, ListWindowsSaveTheirGridTheRealTimeListToo) {
  for (const QString& caption : {QStringLiteral("Tabular"), QStringLiteral("/data/list.txt")}) {
    Activate(MakeList(3, caption));
    const QString target = Path(caption == QLatin1String("Tabular") ? "rt.txt" : "opened.txt");
    dialogs.Save.Answers = {target};
    AnswerModals({Range({})});
    commands.Save1Click();
    EXPECT_EQ(Lines(target),
              (QStringList{"r1c1\tr1c2\tr1c3\tr1c4\tr1c5\tr1c6\t", "r2c1\tr2c2\tr2c3\tr2c4\tr2c5\tr2c6\t",
                           "r3c1\tr3c2\tr3c3\tr3c4\tr3c5\tr3c6\t"}))
        << caption.toStdString();
  }
  EXPECT_EQ(dialogs.Save.DefaultExt, QStringLiteral("TXT"));
}

// The data-logger window asks what to save: the collection goes to the logger, a single data set
// is its record table, a graph file its chart (never with the real-time flag).
TEST_F(FileCommandsTest, TheDataLoggerWindowAsksWhatToSave) {
  TfrmDataLogger* logger = MakeDataLogger(4, 6);
  QStringList texts;
  AnswerModals({ReadChoices(texts, 1)});
  dialogs.Save.FileName = QStringLiteral("last.txt");
  commands.Save1Click();
  EXPECT_EQ(texts, (QStringList{"Save File", "Save all data sets to a data set collection file(*.REC)",
                                "Save a single data set(*.TXT,*.CSV)", "Save Graph File(*.GHF)"}));
  EXPECT_EQ(host.SaveRecCalls, 1);
  EXPECT_TRUE(dialogs.Save.FileName.isEmpty());

  dialogs.Save.Answers = {Path("set.txt")};
  AnswerModals({Choose(7), Range({})});
  commands.Save1Click();
  EXPECT_EQ(Lines(Path("set.txt")).size(), 4);
  EXPECT_EQ(Lines(Path("set.txt")).value(0).section(QLatin1Char('\t'), 0, 0), QStringLiteral("d1c1"));

  // All of the chart's points although a real-time graph plotted fewer.
  records.RealTimePlot.PointCount = 2;
  dialogs.Save.Answers = {Path("chart.csv")};
  AnswerModals({Choose(9), Range({})});
  commands.Save1Click();
  EXPECT_EQ(Lines(Path("chart.csv")).size(), 6);

  AnswerModals({Choose(2)});
  commands.Save1Click();
  EXPECT_EQ(host.SaveRecCalls, 1);
  EXPECT_TRUE(frmOpenSave.isNull());
  EXPECT_TRUE(boxes.Messages.empty());
  EXPECT_EQ(area->currentSubWindow()->widget(), logger);
}

TEST_F(FileCommandsTest, TheExtensionDecidesWhatAGraphBecomes) {
  SetLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
  TfrmGraph* graph = MakeGraph(3);
  const TDateTime second = graph->PESGraph1->XDataII(0, 1);
  // A collection saved before: the save dialog may offer its name again, and it stays as it is.
  const QByteArray collection("a collection");
  WriteBytes(Path("demo.REC"), collection);
  const struct {
    const char* name;
    char separator;  // 0: no file at all
  } cases[] = {{"a.TXT", '\t'}, {"b.Csv", ','},    {"c.dat", 0},   {"d", 0},       {"e.txt.bak", 0},
               {"run.1", 0},    {"2026.12.13", 0}, {"lab 2.5", 0}, {"demo.REC", 0}};
  for (const auto& c : cases) {
    const QString path = Path(QLatin1String(c.name));
    const bool existed = QFileInfo::exists(path);
    boxes.Messages.clear();
    dialogs.Save.Answers = {path};
    if (c.separator) {
      AnswerModals({Range({})});
      commands.SaveGraph(*graph->PESGraph1, false);
      const QStringList want{FormatShortDate(second), FormatLongTime(second), "1.0", "1.3", "-1.0", "C", ""};
      EXPECT_EQ(Lines(path).value(1), want.join(QLatin1Char(c.separator))) << c.name;
      EXPECT_TRUE(boxes.Messages.empty()) << c.name;
    } else {
      // Nothing is written, and the user learns so, and why, before anything else is asked.
      EXPECT_FALSE(OpensModal([&] { commands.SaveGraph(*graph->PESGraph1, false); })) << c.name;
      EXPECT_EQ(QFileInfo::exists(path), existed) << c.name;
      EXPECT_EQ(
          boxes.Messages,
          QStringList{QStringLiteral("Nothing was saved to \"%1\". A graph is saved under a name ending in "
                                     ".GHF (graph file), .TXT (text with tabs) or .CSV (text with commas).")
                          .arg(path)})
          << c.name;
    }
  }
  EXPECT_EQ(FileBytes(Path("demo.REC")), collection);
}

// A graph saved as a graph file and opened again shows the same chart: its whole stored state,
// titles, series, points, ranges and colours included.
TEST_F(FileCommandsTest, ASavedGraphOpensAsTheSameChart) {
  TfrmGraph* graph = MakeGraph(20, QStringLiteral("Graph"), {5});
  PESGraph& chart = *graph->PESGraph1;
  chart.SetMainTitle(QStringLiteral("Cellar"));
  chart.SetSubTitle(QStringLiteral("winter"));
  chart.SetSubsetLabels(0, QStringLiteral("%RH"));
  chart.SetSubsetColors(1, 0xFF00FF00);
  chart.SetManualMinY(-20);
  chart.SetManualMaxY(80);
  const QString path = Path("cellar.GHF");
  dialogs.Save.Answers = {path};
  commands.SaveGraph(chart, false);

  dialogs.Open.Answers = {path};
  AnswerModals({Choose(9)});
  commands.Open1Click();
  ASSERT_EQ(Graphs().size(), 2u);
  TfrmGraph* opened = Graphs().back();
  EXPECT_EQ(opened->windowTitle(), path);
  PESGraph& copy = *opened->PESGraph1;
  EXPECT_EQ(copy.MainTitle(), QStringLiteral("Cellar"));
  EXPECT_EQ(copy.Points(), 20);
  EXPECT_EQ(copy.YData(2, 7), -7.0f);
  EXPECT_EQ(copy.ManualMaxY(), 80);
  EXPECT_EQ(copy.State().SubsetColors().at(1), 0xFF00FF00u);
  // Nothing but the file's state: no chart set-up, no template.
  PESGraph reference;
  LoadGraphFile(reference, path);
  reference.PEactions(sgReinitAndReset);
  EXPECT_EQ(Archive(copy), Archive(reference));
  EXPECT_EQ(dialogs.Open.Filter, GraphFileFilter());
  EXPECT_EQ(dialogs.Open.FileName, path);
  EXPECT_TRUE(boxes.Messages.empty());
  EXPECT_TRUE(boxes.Errors.empty());
}

// Damaged graph files: a length field beyond the file is the stream-read error, with the new
// window left as it was made; bytes after the archive are ignored; an archive the chart cannot
// read is shown as far as it went, with a message.
TEST_F(FileCommandsTest, DamagedGraphFilesOpenSafely) {
  TfrmGraph* graph = MakeGraph(6);
  const QString good = Path("good.ghf");
  StoreGraphFile(*graph->PESGraph1, good);
  const QByteArray bytes = FileBytes(good);
  const auto write = [this](const char* name, const QByteArray& content) {
    QFile file(Path(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return Path(QLatin1String(name));
  };

  Guarded([&] { commands.OpenGraphFile(write("short.ghf", bytes.left(bytes.size() - 1))); });
  ASSERT_EQ(boxes.Errors.size(), 1);
  EXPECT_EQ(Graphs().back()->windowTitle(), Path("short.ghf"));
  EXPECT_TRUE(boxes.Messages.empty());

  TfrmGraph* extra = commands.OpenGraphFile(write("extra.ghf", bytes + QByteArray(100, '\x7F')));
  PESGraph reference;
  LoadGraphFile(reference, good);
  reference.PEactions(sgReinitAndReset);
  EXPECT_EQ(Archive(*extra->PESGraph1), Archive(reference));
  EXPECT_TRUE(boxes.Messages.empty());

  QByteArray garbage = bytes.left(4) + QByteArray(bytes.size() - 4, '\xA5');
  TfrmGraph* unread = commands.OpenGraphFile(write("garbage.ghf", garbage));
  EXPECT_EQ(boxes.Messages, (QStringList{"This graph file could not be read."}));
  EXPECT_FALSE(Picture(*unread->PESGraph1).isNull());
  EXPECT_EQ(boxes.Errors.size(), 1);
}
