// The decoder on the table and the set list, and the collection files: open, save, and what
// neither may do with a file that is not fit.
#include <QFile>
#include <QTemporaryDir>

#include "LocaleTesting.h"
#include "LoggerFixture.h"
#include "SystemServices.h"

namespace {

const QString kGolden = QStringLiteral(KV527_TEST_DATA "/memory/three-sets.REC");
// With its tabs and the two blanks before the second one.
const QString kReadError = QStringLiteral(
    "There was error when reading data from meter, please \tmake sure meter is connected well and power of "
    "meter is on and  \tmeter is not recording, then try again.");

class CollectionFiles : public LoggerTest {
 protected:
  ScopedLocale locale_{"en_GB"};

  void Open(const QString& path) {
    Host.Open.Answer = path;
    Guarded([this] { Logger->OpenRecFile(); });
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    WriteBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(CollectionFiles, OpenDecodesIntoTheWindowAndListsTheSets) {
  Open(kGolden);
  EXPECT_EQ(Host.Open.DefaultExt, QStringLiteral("REC"));
  EXPECT_EQ(Host.Open.Filter, QStringLiteral("Data Sets Collection (*.REC)|*.REC"));
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Records.DataSetTable.HasData);
  EXPECT_TRUE(Records.DataSetTable.MemoryImage.empty());
  EXPECT_EQ(Records.DataSetTable.ImageCopy.size(), 384u);
  const TStringGrid& sets = *Window()->Grid2;
  ASSERT_EQ(sets.RowCount(), 4);
  const QStringList header{sets.Cell(0, 0), sets.Cell(1, 0), sets.Cell(2, 0), sets.Cell(3, 0),
                           sets.Cell(4, 0)};
  EXPECT_EQ(header, QStringList({"Set", "DATE", "TIME", "Rate", "Nums"}));
  const QStringList second{sets.Cell(0, 2), sets.Cell(1, 2), sets.Cell(2, 2), sets.Cell(3, 2),
                           sets.Cell(4, 2)};
  EXPECT_EQ(second, QStringList({"2", "31/12/2023", "23:59:58", "100:39", "3"}));
  EXPECT_EQ(sets.Cell(3, 1), QStringLiteral("00:05"));
  // The first set is shown.
  EXPECT_EQ(Window()->Grid1->RowCount(), 9);
  EXPECT_EQ(Window()->Grid1->Cell(3, 1), QStringLiteral("60.0"));
}

TEST_F(CollectionFiles, FilesThatCannotBeUsedChangeNothing) {
  Open(kGolden);
  const std::vector<uint8_t> shown = Records.DataSetTable.ImageCopy;
  QByteArray huge(static_cast<int>(kMaxCollectionFileSize) + 1, '\0');
  QByteArray countZero = ReadBytes(kGolden);
  countZero[10] = 0;
  QByteArray truncated = ReadBytes(kGolden).left(300);
  struct Case {
    const char* what;
    QString path;
    QStringList messages;
    size_t imageLeft;  // what stays waiting in MemoryImage
  } cases[] = {
      {"missing", dir_.filePath(QStringLiteral("none.REC")), {}, 0},
      {"a folder", dir_.path(), {}, 0},
      {"beyond 16 MiB", Write(QStringLiteral("huge.REC"), huge), {kReadError}, 0},
      {"no sets", Write(QStringLiteral("zero.REC"), countZero), {}, 384},
      {"cut short", Write(QStringLiteral("cut.REC"), truncated), {kReadError}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxes.Messages.clear();
    Records.DataSetTable.MemoryImage.clear();
    Open(c.path);
    EXPECT_EQ(Boxes.Messages, c.messages);
    EXPECT_EQ(Records.DataSetTable.MemoryImage.size(), c.imageLeft);
    // The table shown before stays, and can still be chosen from.
    EXPECT_EQ(Records.DataSetTable.ImageCopy, shown);
    EXPECT_TRUE(Records.DataSetTable.HasData);
    EXPECT_EQ(Window()->Grid2->RowCount(), 4);
  }
}

TEST_F(CollectionFiles, SaveCopiesTheLastDownloadWhateverIsShown) {
  const QString target = dir_.filePath(QStringLiteral("saved.REC"));
  Host.Save.Answer = target;
  Logger->SaveRecFile();
  EXPECT_EQ(Host.Save.DefaultExt, QStringLiteral("REC"));
  EXPECT_FALSE(QFile::exists(target)) << "no download made yet";

  const QByteArray downloaded("the last download's image");
  QDir().mkpath(Logger->TemporaryFolder());
  WriteBytes(Logger->TemporaryFile(), downloaded);
  Open(kGolden);
  Logger->SaveRecFile();
  EXPECT_EQ(ReadBytes(target), downloaded);

  Host.Save.Answer.clear();
  WriteBytes(target, "kept");
  Logger->SaveRecFile();
  EXPECT_EQ(ReadBytes(target), QByteArray("kept"));
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

TEST_F(CollectionFiles, TemporaryFileLivesInTheDataFolderOrBesideTheProgram) {
  EXPECT_EQ(Logger->TemporaryFile(),
            Records.AppSettings.DataFolder + QStringLiteral("temp/DataSetsTemp.tmp"));
  Records.AppSettings.DataFolder.clear();
  EXPECT_EQ(Logger->TemporaryFile(), ProgramFolder() + QStringLiteral("/temp/DataSetsTemp.tmp"));
}

TEST(FileDialogFilter, PairsBecomeNameFiltersWithTheirPatternsLast) {
  EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Data Sets Collection (*.REC)|*.REC")),
            QStringList{QStringLiteral("Data Sets Collection (*.REC) (*.REC)")});
  EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("TXT file(*.txt,data)|*.txt;*.TXT|All files (*.*)|*.*")),
            QStringList({QStringLiteral("TXT file(*.txt,data) (*.txt *.TXT)"),
                         QStringLiteral("All files (*.*) (*)")}));
}

}  // namespace
