// Text export of lists and graphs, and text import into new list windows.
#include <QFileDevice>
#include <algorithm>

#include "FileCommandsFixture.h"
#include "UPrintProgress.h"

namespace {
// The first fields of the lines, which name their rows ("r<row>c1").
QStringList FirstFields(const QStringList& lines) {
  QStringList firsts;
  for (const QString& line : lines) firsts << line.section(QLatin1Char('\t'), 0, 0);
  return firsts;
}

QStringList RowNames(int from, int to) {
  QStringList names;
  for (int r = from; r <= to; ++r) names << QStringLiteral("r%1c1").arg(r);
  return names;
}
}  // namespace

TEST_F(FileCommandsTest, TheRangeDialogChoosesTheRows) {
  TfrmList* list = MakeList(10);
  const struct {
    RangeAnswer answer;
    int from, to;  // 0, 0: no file
  } cases[] = {
      {{}, 1, 10},
      {{false, "0", "5"}, 1, 5},
      {{false, "8", "3"}, 3, 8},
      {{false, "-2", "-4"}, 2, 4},
      {{false, "7", "50"}, 7, 10},
      {{false, "-2147483648", "3"}, 3, 10},
      {{false, "$80000000", "2"}, 2, 10},
      {{false, "12", "40"}, 12, 10},  // beyond the data: nothing but an empty file
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString target = Path(QStringLiteral("range%1.txt").arg(++n));
    dialogs.Save.Answers = {target};
    AnswerModals({Range(c.answer)});
    commands.ExportGrid(*list->Grid1);
    EXPECT_EQ(FirstFields(Lines(target)), RowNames(c.from, c.to))
        << c.answer.from.toStdString() << ".." << c.answer.to.toStdString();
  }
  EXPECT_TRUE(boxes.Messages.empty());

  // A text that is no integer, or Cancel: nothing is written.
  dialogs.Save.Answers = {Path("invalid.txt")};
  AnswerModals({Range({false, "1", "x"})});
  commands.ExportGrid(*list->Grid1);
  EXPECT_EQ(boxes.Messages, (QStringList{"invalid integer"}));
  dialogs.Save.Answers = {Path("cancelled.txt")};
  AnswerModals({Range({}, false)});
  commands.ExportGrid(*list->Grid1);
  EXPECT_FALSE(QFileInfo::exists(Path("invalid.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("cancelled.txt")));
  EXPECT_TRUE(frmScope.isNull());
  EXPECT_TRUE(frmPrintProgress.isNull());
}

TEST_F(FileCommandsTest, AnEmptyListExportsOneLineOfSixSeparators) {
  TfrmList* list = MakeList(0);
  dialogs.Save.Answers = {Path("empty.csv")};
  AnswerModals({Range({})});
  commands.ExportGrid(*list->Grid1);
  EXPECT_EQ(FileBytes(Path("empty.csv")), QByteArray(",,,,,,\r\n"));
}

// A list written out and read back shows the same texts in columns 1 to 6, numbered again from 1,
// non-ASCII texts included.
TEST_F(FileCommandsTest, ExportThenImportGivesTheSameTextsRenumbered) {
  TfrmList* list = MakeList(4);
  list->Grid1->SetCell(0, 1, QStringLiteral("17"));
  list->Grid1->SetCell(3, 2, QStringLiteral("OL"));
  list->Grid1->SetCell(2, 3, QStringLiteral("下午 02:05:09"));
  list->Grid1->SetCell(6, 4, QStringLiteral("°F"));
  for (const char* name : {"round.csv", "round.TXT"}) {
    dialogs.Save.Answers = {Path(QLatin1String(name))};
    AnswerModals({Range({false, "2", "4"})});
    commands.ExportGrid(*list->Grid1);
    TfrmList* back = commands.ImportTextFile(Path(QLatin1String(name)));
    EXPECT_EQ(back->windowTitle(), Path(QLatin1String(name)));
    ASSERT_EQ(back->Grid1->RowCount(), 4) << name;
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(RowText(*back->Grid1, r), RowText(*list->Grid1, r + 1)) << name;
      EXPECT_EQ(back->Grid1->Cell(0, r), QString::number(r));
    }
  }
}

// A graph read back through a list: the locale's formats, and 999.9 (with the locale's decimal
// separator) where no point was drawn; a locale whose times carry words of their own keeps them.
TEST_F(FileCommandsTest, AGraphExportReadsBackWithItsNullPointsAndLocaleTexts) {
  for (const QLocale& locale :
       {QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)}) {
    SetLocaleForTesting(locale);
    TfrmGraph* graph = MakeGraph(4, QStringLiteral("Graph"), {1, 3});
    Activate(graph);
    const QString target = Path(locale.name() + QStringLiteral(".txt"));
    dialogs.Save.Answers = {target};
    AnswerModals({Range({})});
    commands.Save1Click();
    TfrmList* back = commands.ImportTextFile(target);
    const QString d = LocaleDecimalSeparator();
    const TDateTime t2 = graph->PESGraph1->XDataII(0, 2);
    EXPECT_EQ(RowText(*back->Grid1, 3), QStringList({FormatShortDate(t2), FormatLongTime(t2), "2" + d + "0",
                                                     "2" + d + "3", "-2" + d + "0", "C"})
                                            .join(QLatin1Char('|')));
    const QString null = "999" + d + "9";
    EXPECT_EQ(RowText(*back->Grid1, 4).section(QLatin1Char('|'), 2),
              QStringList({null, null, null, "C"}).join('|'));
    EXPECT_EQ(back->Grid1->RowCount(), 5);
  }
  // The Chinese locale's time of day is written with its own words for morning and afternoon.
  const QString time = Lists().back()->Grid1->Cell(2, 1);
  EXPECT_TRUE(std::any_of(time.begin(), time.end(), [](QChar c) { return c.unicode() > 0x7F; }))
      << time.toStdString();
}

// A file there before is replaced only by a complete export, and a read-only one not at all
// (also for the superuser): the user is told, in the same words for a list and a graph file.
TEST_F(FileCommandsTest, AReadOnlyTargetIsLeftAlone) {
  TfrmList* list = MakeList(3);
  const QString target = Path("kept.txt");
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious\r\n");
  }
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::copy(target, Path("kept.ghf"));
  QFile::setPermissions(target, readOnly);
  QFile::setPermissions(Path("kept.ghf"), readOnly);
  dialogs.Save.Answers = {target};
  AnswerModals({Range({})});
  commands.ExportGrid(*list->Grid1);
  EXPECT_EQ(FileBytes(target), QByteArray("precious\r\n"));
  EXPECT_EQ(boxes.Messages,
            QStringList{QStringLiteral("Cannot create file \"%1\". Access denied").arg(target)});
  EXPECT_TRUE(frmPrintProgress.isNull());

  // A graph file is no different; its failure is the stream error of the graph files.
  TfrmGraph* graph = MakeGraph(2);
  dialogs.Save.Answers = {Path("kept.ghf")};
  Guarded([&] { commands.SaveGraph(*graph->PESGraph1, false); });
  EXPECT_EQ(FileBytes(Path("kept.ghf")), QByteArray("precious\r\n"));
  EXPECT_EQ(boxes.Errors,
            QStringList{QStringLiteral("Cannot create file \"%1\". Access denied").arg(Path("kept.ghf"))});
}

// The import's window comes first: it is there, named after the file and with its seven columns,
// whatever the reading finds.
TEST_F(FileCommandsTest, ImportMakesItsWindowFirst) {
  const QStringList headers{"NO", "DATE", "TIME", "RH", "T", "td", "UNIT"};
  const QString missing = Path("missing.txt");
  TfrmList* none = commands.ImportTextFile(missing);
  EXPECT_EQ(none->windowTitle(), missing);
  QStringList seen;
  for (int c = 0; c < none->Grid1->ColCount(); ++c) seen << none->Grid1->Cell(c, 0);
  EXPECT_EQ(seen, headers);
  EXPECT_EQ(none->Grid1->RowCount(), 2);
  EXPECT_TRUE(boxes.Messages.empty());

  // A tab-separated file given a .csv name stops at its first line.
  QFile::copy(QStringLiteral(KV527_TEST_DATA "/text/list_rows.txt"), Path("tabs.csv"));
  TfrmList* tabs = commands.ImportTextFile(Path("tabs.csv"));
  EXPECT_EQ(tabs->Grid1->RowCount(), 2);
  EXPECT_EQ(RowText(*tabs->Grid1, 1), QStringLiteral("|||||"));
  EXPECT_EQ(Lists().size(), 2u);
  EXPECT_EQ(records.OpenWindows.RealTimeList, nullptr);
}

TEST_F(FileCommandsTest, AFileLongerThanAListHoldsFillsItAndSaysHowManyRowsWereRead) {
  QFile file(Path("long.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (int i = 1; i <= 5; ++i) file.write(QByteArray::number(i) + "\t\r\n");
  file.close();
  commands.MaxImportRows = 3;
  TfrmList* list = commands.ImportTextFile(Path("long.txt"));
  EXPECT_EQ(list->Grid1->RowCount(), 4);
  EXPECT_EQ(list->Grid1->Cell(1, 3), QStringLiteral("3"));
  ASSERT_EQ(boxes.Messages.size(), 1);
  EXPECT_TRUE(boxes.Messages[0].contains(QLatin1String(" 3 "))) << boxes.Messages[0].toStdString();
}
