// File > Open taken to its end: a data set (a text file) into a new list window with the dialog
// set up for text files, and graph files that cannot be read, which leave their new window as it
// was made and say why in the error box.
#include <QDir>

#include "Archive.h"
#include "FileCommandsFixture.h"
#include "TestHome.h"

namespace cs = kv527::chartstate;

TEST_F(FileCommandsTest, OpenADataSetReadsTheTextFileIntoANewList) {
  const QString file = TestDataPath(QStringLiteral("text/list_rows.txt"));
  const QStringList rows[] = {
      {"1", "2024/03/01", "10:00:00", "45.6", "21.3", "9.1", "C"},
      {"2", "2024/03/01", "10:00:02", "OL", "-3.2", "OL", "C"},
      {"3", "2024/03/01", QStringLiteral("上午 10:00:04"), "100.0", "220.0", "999.9", QStringLiteral("°F")},
  };
  // Where the comma is the decimal separator, comma-separated files are not offered.
  const struct {
    QLocale locale;
    const char* filter;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates),
       "TXT file(*.txt,data seperated by tab)|*.TXT;*.txt|EXCEL file format(*.CSV,seperated by "
       "comma)|*.CSV;*.csv|"
       "All files (*.*)|*.*"},
      {QLocale(QLocale::German, QLocale::Germany),
       "TXT file(*.txt,data seperated by tab)|*.txt;*.TXT|All files (*.*)|*.*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    SetLocaleForTesting(c.locale);
    const size_t before = Lists().size();
    dialogs.Open.Answers = {file};
    AnswerModals({Choose(7)});
    commands.Open1Click();
    EXPECT_EQ(dialogs.Open.DefaultExt, QStringLiteral("TXT"));
    EXPECT_EQ(dialogs.Open.Filter, QString::fromLatin1(c.filter));
    ASSERT_EQ(Lists().size(), before + 1);
    TfrmList* list = Lists().back();
    EXPECT_EQ(list->windowTitle(), file);
    TStringGrid& grid = *list->Grid1;
    ASSERT_EQ(grid.RowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
      QStringList cells;
      for (int col = 0; col < 7; ++col) cells << grid.Cell(col, r);
      EXPECT_EQ(cells, rows[r - 1]) << r;
    }
  }
  EXPECT_TRUE(Graphs().empty());
  EXPECT_TRUE(boxes.Messages.isEmpty());
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

// The graph window comes first, captioned with the file's name; a file that cannot be opened, or
// that ends before its length field says, then ends the command in the error box and the window
// stays with the chart it was made with.
TEST_F(FileCommandsTest, AGraphFileThatCannotBeReadKeepsItsNewWindowAndShowsTheError) {
  const QString missing = Path("missing.ghf");
  const QString folderNamed = Path("folder.ghf");
  QDir().mkpath(folderNamed);
  const QString truncated = Path("truncated.ghf");
  WriteBytes(truncated, QByteArray("\x10\x00\x00\x00short", 9));
  const auto cannotOpen = [](const QString& file) {
    return QStringLiteral("Cannot open file \"%1\".").arg(file);
  };
  const struct {
    const char* what;
    QString file;
    QString error;  // how the error box's text begins
  } cases[] = {
      {"missing", missing, cannotOpen(missing)},
      {"a folder", folderNamed, cannotOpen(folderNamed)},
      {"shorter than its length field", truncated, QStringLiteral("Stream read error")},
  };
  TfrmGraph fresh(records, graphHost);
  const std::vector<uint8_t> asMade = cs::store(fresh.PESGraph1->State());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.Errors.clear();
    const size_t before = Graphs().size();
    dialogs.Open.Answers = {c.file};
    AnswerModals({Choose(9)});
    Guarded([this] { commands.Open1Click(); });
    EXPECT_EQ(dialogs.Open.DefaultExt, QStringLiteral("GHF"));
    EXPECT_EQ(dialogs.Open.Filter, QStringLiteral("Graph file(*.ghf)|*.GHF;*.ghf"));
    ASSERT_EQ(boxes.Errors.size(), 1);
    EXPECT_TRUE(boxes.Errors[0].startsWith(c.error)) << boxes.Errors[0].toStdString();
    ASSERT_EQ(Graphs().size(), before + 1);
    TfrmGraph* graph = Graphs().back();
    EXPECT_TRUE(graph->isVisible());
    EXPECT_EQ(graph->windowTitle(), c.file);
    EXPECT_EQ(cs::store(graph->PESGraph1->State()), asMade);
  }
  EXPECT_TRUE(frmOpenSave.isNull());
  EXPECT_TRUE(boxes.Messages.isEmpty());
}
