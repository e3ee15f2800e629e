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

// The set list as the user reads it.
QStringList ListedSets(const TfrmDataLogger* window) {
  QStringList rows;
  if (!window) return rows;
  const TStringGrid& sets = *window->Grid2;
  for (int r = 1; r < sets.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < sets.ColCount(); ++c) cells << sets.Cell(c, r);
    rows << cells.join(QLatin1Char(' '));
  }
  return rows;
}

QByteArray BytesOf(const Image& image) {
  return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<int>(image.size()));
}

// Three sets of a few records each: five blocks.
Image ThreeSets() {
  SetSpec a, b, c;
  for (int i = 0; i < 12; ++i) a.records.push_back(Record(500 + i, 250));
  b.records = a.records;
  b.flags = 0x08;
  c.records = {Record(600, 300)};
  return BuildImage({a, b, c});
}

class SaveAllDataSets : public CollectionFiles {
 protected:
  // Save, answered with `target`; what the file holds afterwards.
  QByteArray Save(const QString& target) {
    Host.Save.Answer = target;
    Boxes.Messages.clear();
    Guarded([this] { Logger->SaveRecFile(); });
    return ReadBytes(target);
  }
  FakeLoggingMeter Memory{Meter, ThreeSets()};
};

// What is saved is the image the listed sets were decoded from, byte for byte, whatever the last
// download left in its own file (which a save leaves as it is): nothing while no set is listed,
// the good download's sets after downloads that failed on the way, the sets of a collection
// opened. A saved collection opened again lists the same sets.
TEST_F(SaveAllDataSets, WritesTheImageOfTheListedSets) {
  const QString target = dir_.filePath(QStringLiteral("precious.REC"));
  const QByteArray precious("a collection saved before");
  WriteBytes(target, precious);
  const QStringList nothingSaved{QString::fromLatin1(kNoDataSetsText)};

  // No data-logger window yet, then one that lists nothing (a file of no sets opened).
  EXPECT_EQ(Save(target), precious);
  EXPECT_EQ(Boxes.Messages, nothingSaved);
  QByteArray noSets = ReadBytes(kGolden);
  noSets[10] = 0;
  Open(Write(QStringLiteral("none.REC"), noSets));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Save(target), precious);
  EXPECT_EQ(Boxes.Messages, nothingSaved);
  EXPECT_EQ(Host.Save.Runs, 0) << "no file is asked for when there is nothing to save";

  RunDataLogger();
  ASSERT_EQ(ListedSets(Window()).size(), 3);
  const QStringList downloadedSets = ListedSets(Window());
  EXPECT_EQ(Save(target), BytesOf(ThreeSets()));
  EXPECT_TRUE(Boxes.Messages.isEmpty());

  // Downloads that fail leave the window as it was, and the temporary file holding what came.
  const struct {
    const char* what;
    std::function<void()> fault;
  } failures[] = {
      {"third bad block",
       [this] {
         Memory.BadOnce = {{3, 3}};
       }},
      {"meter gone mid-way", [this] { Clock.After(1300, [this] { Meter.Vanish(); }); }},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    Meter.Reappear();
    Port.SetActive(false);
    Port.SetActive(true);
    f.fault();
    Boxes.Messages.clear();
    RunDataLogger();
    ASSERT_EQ(Boxes.Messages, QStringList{kReadError});
    const QByteArray temporary = ReadBytes(Logger->TemporaryFile());
    EXPECT_LT(temporary.size(), static_cast<int>(ThreeSets().size()));
    EXPECT_EQ(ListedSets(Window()), downloadedSets);
    EXPECT_EQ(Save(target), BytesOf(ThreeSets()));
    EXPECT_TRUE(Boxes.Messages.isEmpty());
    EXPECT_EQ(ReadBytes(Logger->TemporaryFile()), temporary);
  }

  // A collection opened: its own bytes, and the temporary file stays the last download's.
  const QByteArray temporary = ReadBytes(Logger->TemporaryFile());
  Open(kGolden);
  const QStringList openedSets = ListedSets(Window());
  ASSERT_EQ(openedSets.size(), 3);
  EXPECT_EQ(Save(target), ReadBytes(kGolden));
  EXPECT_EQ(ReadBytes(Logger->TemporaryFile()), temporary);
  EXPECT_EQ(Host.Save.DefaultExt, QStringLiteral("REC"));
  EXPECT_EQ(Host.Save.Filter, QStringLiteral("Data Sets Collection (*.REC)|*.REC"));

  // Read back, the saved file lists the same sets; a file that cannot be used changes nothing.
  Open(Write(QStringLiteral("cut.REC"), ReadBytes(kGolden).left(300)));
  Open(target);
  EXPECT_EQ(ListedSets(Window()), openedSets);

  // Cancel in the file dialog writes nothing.
  WriteBytes(target, precious);
  Host.Save.Answer.clear();
  Guarded([this] { Logger->SaveRecFile(); });
  EXPECT_EQ(ReadBytes(target), precious);
  EXPECT_TRUE(Boxes.Errors.isEmpty());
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
