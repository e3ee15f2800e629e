// Chart set-up with and without the chart template, and the graph-file container.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "Archive.h"
#include "ChartFixture.h"
#include "GraphFile.h"
#include "RecordedBoxes.h"

namespace cs = kv527::chartstate;

namespace {
const TDateTime kT0 = EncodeDateTime(2024, 5, 6, 10, 0, 0);

class ChartSetupTest : public ::testing::Test, protected WithTestApp {
 protected:
  // Sets up 3 subsets and 5000 points, an X range from minX to minX + 0.01 and a Y range from -10
  // to 50.5. ExpectAlwaysSet checks these same numbers, so a change here needs a change there.
  // Passing 0.0 as minX is the case in which the set-up leaves the X range as the loaded template
  // had it.
  void Configure(PESGraph& chart, TDateTime minX = kT0) {
    ConfigureChart(settings, chart, 3, 5000, minX, minX + 0.01, -10.0f, 50.5f);
  }
  // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
  // empty one.
  QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ASSERT_TRUE in a void helper returns only from the helper, so a failed open does not end the
  // calling test.
  void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The chart's state as cs::store encodes it, which is what a graph file holds after its 4-byte
  // length. Comparing two of these compares two charts in one step.
  static QByteArray Archive(const PESGraph& chart) {
    const std::vector<uint8_t> a = cs::store(chart.State());
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<int>(a.size()));
  }

  TempProgramFolder folder;
  TAppSettings settings;
};

// What ConfigureChart sets whether or not a template exists.
void ExpectAlwaysSet(const PESGraph& chart, const QString& unit) {
  // These hold on both paths, with or without a template. The counts are set, but YData stays
  // empty.
  const auto& s = chart.State();
  EXPECT_EQ(chart.Subsets(), 3);
  EXPECT_EQ(chart.Points(), 5000);
  // Overwritten even though the template test stores -1 as the null value.
  EXPECT_EQ(chart.NullDataValueY(), 999.9);
  EXPECT_TRUE(s.YData().empty());
  EXPECT_EQ(chart.SubsetLabel(0), QStringLiteral("%RH"));
  EXPECT_EQ(chart.SubsetLabel(1), QStringLiteral("Temperature"));
  EXPECT_EQ(chart.SubsetLabel(2), QStringLiteral("td"));
  // The template's "old title" is replaced by an empty main title.
  EXPECT_EQ(chart.MainTitle(), QString());
  EXPECT_EQ(chart.SubTitle(), QStringLiteral(" "));
  EXPECT_EQ(chart.XAxisLabel(), QStringLiteral("Time"));
  // The unit comes from settings.MainUnit: "F" in the first-run test, and "C" where the tests
  // leave the settings at their defaults.
  EXPECT_EQ(chart.YAxisLabel(), unit);
  EXPECT_EQ(static_cast<uint32_t>(s.YAxisColor(0)), 0xFF0000FFu);
  EXPECT_EQ(s.ManualScaleControlY(0), sgManualMinAndMax);
  EXPECT_EQ(chart.ManualMinY(), -10.0);
  EXPECT_EQ(chart.ManualMaxY(), 50.5);
  EXPECT_EQ(s.DateTimeMode(), sgVBDateTime);
  EXPECT_EQ(s.UsingXDataII(), 1);
  EXPECT_EQ(s.AllowZooming(), sgHorzPlusVertZooming);
  // The template test stores a zoomed state with zooming off, so both checks show that the set-up
  // resets zooming.
  EXPECT_FALSE(chart.Zoomed());
  EXPECT_EQ(s.AllowSubsetsPage(), 0);
  EXPECT_EQ(s.AllowAxisPage(), 0);
  EXPECT_EQ(s.AllowPopup(), 0);
  EXPECT_EQ(s.LineAnnotationTextSize(), 100);
  EXPECT_EQ(s.VertLineAnnotationColor(), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
}
}  // namespace

TEST_F(ChartSetupTest, FirstRunWritesTheTemplateWithTheDefaultLookAndTheNextChartLoadsIt) {
  settings.MainUnit = QStringLiteral("F");
  PESGraph first;
  Configure(first);
  ExpectAlwaysSet(first, QStringLiteral("F"));
  const auto& s = first.State();
  // No template exists yet in the fresh folder, so these values are the set-up's defaults.
  EXPECT_EQ(s.PlottingMethod(0), sgSpline);
  EXPECT_EQ(s.BorderTypes(), sgSingleLine);
  EXPECT_EQ(s.BitmapGradientMode(), 1);
  EXPECT_EQ(s.DeskGradientStyle(), sgVerticalGradient);
  EXPECT_EQ(s.QuickStyle(), sgLightLine);
  EXPECT_EQ(s.ImageAdjustRight(), -50);
  EXPECT_EQ(s.GridStyle(), sgDot);
  EXPECT_EQ(s.SubsetColors(), (std::vector<uint32_t>{0xFF000000u, 0xFF0000FFu, 0xFF00FFFFu}));
  EXPECT_EQ(s.SubsetLineTypes(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(s.ManualScaleControlX(), sgManualMinAndMax);
  EXPECT_EQ(first.ManualMinX(), kT0);

  // The set-up wrote the template because none was there.
  ASSERT_TRUE(QFileInfo(TemplateFile()).isFile());
  EXPECT_TRUE(TemplateFolder().startsWith(folder.dir.path()));
  EXPECT_TRUE(TemplateFolder().endsWith(QStringLiteral("/template/")));
  // mid(4) skips the file's length field, so the stored template is exactly the chart as
  // configured.
  EXPECT_EQ(Read(TemplateFile()).mid(4), Archive(first));

  // The next chart takes its look from the template, not from the defaults: what a user changed
  // in the template survives.
  first.State().setGridStyle(sgThick);
  // Configure does not rewrite an existing template, so the changed grid style reaches the next
  // chart only through this explicit store.
  StoreTemplate(first);
  PESGraph next;
  Configure(next);
  EXPECT_EQ(next.State().GridStyle(), sgThick);
}

TEST_F(ChartSetupTest, ATemplateKeepsItsLookWhileLabelsTitlesNullValueAndRangesAreAlwaysSet) {
  {
    // This chart mixes values the set-up must keep (subset colour, plotting method, X range) with
    // values it must overwrite (label, title, null value, min Y, axis colour, zooming).
    PESGraph look;
    look.SetSubsetColors(0, PEargb(255, 0, 128, 0));
    look.State().setPlottingMethod(0, sgLine);
    look.SetSubsetLabels(0, QStringLiteral("old"));
    look.SetMainTitle(QStringLiteral("old title"));
    look.State().setNullDataValueY(-1);
    look.SetManualMinY(100);
    look.State().setYAxisColor(0, 0);
    look.State().setAllowZooming(sgNoZooming);
    look.State().setZoomMode(1);
    look.State().setZoomMinX(kT0 - 3);
    look.State().setZoomMaxX(kT0 - 2);
    look.State().setManualScaleControlX(sgNoManualScale);
    look.SetManualMinX(123.0);
    ASSERT_TRUE(QDir().mkdir(TemplateFolder()));
    StoreGraphFile(look, TemplateFile());
  }
  // Taken before Configure, so the comparison at the end proves the file was not rewritten.
  const QByteArray before = Read(TemplateFile());
  PESGraph chart;
  Configure(chart, 0.0);
  ExpectAlwaysSet(chart, QStringLiteral("C"));
  EXPECT_EQ(chart.State().SubsetColors()[0], PEargb(255, 0, 128, 0));
  EXPECT_EQ(chart.State().PlottingMethod(0), sgLine);
  // Min X 0.0 leaves the X range as the template had it.
  EXPECT_EQ(chart.State().ManualScaleControlX(), sgNoManualScale);
  EXPECT_EQ(chart.ManualMinX(), 123.0);
  // An existing template is not written again.
  EXPECT_EQ(Read(TemplateFile()), before);
}

TEST_F(ChartSetupTest, MinXZeroLeavesTheChartsOwnXRange) {
  ASSERT_TRUE(QDir().mkdir(TemplateFolder()));
  {
    // A default chart, so the template's X range is the default one: no manual scale and min X 0.
    PESGraph plain;
    StoreGraphFile(plain, TemplateFile());
  }
  PESGraph chart;
  // These values are replaced by the template's on load, even though Configure with 0.0 does not
  // set X itself.
  chart.SetManualMinX(kT0);
  chart.SetManualMaxX(kT0 + 1);
  // The template's X range arrives with its load; the set-up does not touch it.
  Configure(chart, 0.0);
  EXPECT_EQ(chart.State().ManualScaleControlX(), sgNoManualScale);
  EXPECT_EQ(chart.ManualMinX(), 0.0);
  // A non-zero minX sets manual min and max, with max at minX + 0.01. Here kT0 + 2 gives a max of
  // kT0 + 2.01.
  Configure(chart, kT0 + 2);
  EXPECT_EQ(chart.ManualMinX(), kT0 + 2);
  EXPECT_EQ(chart.ManualMaxX(), kT0 + 2.01);
  EXPECT_EQ(chart.State().ManualScaleControlX(), sgManualMinAndMax);
}

TEST_F(ChartSetupTest, AnUncreatableTemplateFolderIsAnErrorAfterTheChartWasSetUp) {
  // A file where the program's folder should be: nothing can be made below it.
  const QString blocked = folder.Path(QStringLiteral("program"));
  Write(blocked, "not a folder");
  // TemplateFolder() now resolves below a plain file, so the folder cannot be created.
  SetProgramFolderForTesting(blocked);
  PESGraph chart;
  try {
    // The throw comes only after the chart is fully set up, as ExpectAlwaysSet shows after the
    // catch. The message names the folder: "Cannot create " + blocked + "/template/ directory."
    Configure(chart);
    FAIL() << "no error";
  } catch (const ETemplateFolderError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("Cannot create ") + blocked + "/template/ directory.");
  }
  ExpectAlwaysSet(chart, QStringLiteral("C"));
  EXPECT_THROW(StoreTemplate(chart), ETemplateFolderError);
}

TEST_F(ChartSetupTest, ADamagedTemplateIsReportedSetAsideAndReplacedAndTheChartIsSetUpAsOnTheFirstRun) {
  PESGraph firstRun;
  // The first run in an empty folder writes a good template. Its chart is the reference for a
  // set-up without a template.
  Configure(firstRun);
  const QByteArray good = Read(TemplateFile());
  ASSERT_FALSE(good.isEmpty());
  QByteArray hugeLength = good;
  // The archive is unchanged, but its length field now claims far more bytes than the file holds.
  hugeLength.replace(0, 4, QByteArray("\xf0\xff\xff\xff", 4));

  struct Case {
    const char* name;
    QByteArray damaged;
  } cases[] = {
      {"three bytes", good.left(3)},
      {"huge length field", hugeLength},
      {"cut archive", good.left(good.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects its damaged bytes under number 1. Without this removal, later cases would
    // be set aside under number 2.
    QFile::remove(DamagedTemplateFile(1));
    Write(TemplateFile(), c.damaged);
    RecordedBoxes boxes;
    PESGraph chart;
    Configure(chart);
    // Each kind of damage shows exactly one message, the same stream read error.
    EXPECT_EQ(boxes.Errors, QStringList{QStringLiteral("Stream read error")});
    EXPECT_EQ(Archive(chart), Archive(firstRun)) << "not set up as without a template";
    EXPECT_EQ(Read(DamagedTemplateFile(1)), c.damaged) << "the damaged file is not kept";
    EXPECT_EQ(Read(TemplateFile()), good) << "no fresh template";

    // The fresh template written after the damage loads cleanly, so the second chart adds no
    // message.
    PESGraph next;
    Configure(next);
    EXPECT_EQ(boxes.Errors.size(), 1) << "the next chart still finds a damaged template";
  }

  // An earlier damaged template stays as it is; the next one goes beside it.
  Write(TemplateFile(), good.left(3));
  RecordedBoxes boxes;
  PESGraph chart;
  Configure(chart);
  EXPECT_EQ(Read(DamagedTemplateFile(1)), good.left(good.size() / 2));
  EXPECT_EQ(Read(DamagedTemplateFile(2)), good.left(3));
  EXPECT_EQ(Read(TemplateFile()), good);
}

// ---- Graph-file container ------------------------------------------------------------------------------

TEST_F(ChartSetupTest, ContainerHoldsTheArchiveBehindItsLittleEndianLengthAndLoadsBack) {
  PESGraph chart;
  Configure(chart);
  // Subset 1, point 7 carries data through the file, not only settings.
  chart.SetYData(1, 7, 21.5f);
  chart.SetXDataII(1, 7, kT0);
  const QString file = folder.Path(QStringLiteral("a.ghf"));
  StoreGraphFile(chart, file);
  const QByteArray bytes = Read(file);
  const QByteArray archive = Archive(chart);
  // The container's first four bytes must hold the archive's size as 32 bits.
  const uint32_t n = static_cast<uint32_t>(archive.size());
  EXPECT_EQ(bytes.left(4), QByteArray::fromRawData(reinterpret_cast<const char*>(&n), 4));
  EXPECT_EQ(bytes.mid(4), archive);

  // Bytes after the archive are ignored.
  Write(file, bytes + QByteArray(300, '\x5a'));
  PESGraph loaded;
  // Only as many bytes as the length names are read, so the 300 extra bytes change nothing.
  LoadGraphFile(loaded, file);
  EXPECT_EQ(Archive(loaded), archive);
  EXPECT_EQ(loaded.YData(1, 7), 21.5f);
}

TEST_F(ChartSetupTest, ContainersThatEndEarlyAreStreamErrorsAndLengthZeroLoadsNothing) {
  PESGraph source;
  Configure(source);
  const QString file = folder.Path(QStringLiteral("b.ghf"));
  StoreGraphFile(source, file);
  const QByteArray good = Read(file);

  struct Case {
    const char* name;
    QByteArray bytes;
    const char* error;  // nullptr: loads without error
  } cases[] = {
      {"length 0", QByteArray(4, '\0'), nullptr},
      {"length beyond the file", good.left(good.size() - 1), "Stream read error"},
      {"length 0xFFFFFFFF", QByteArray("\xff\xff\xff\xff", 4) + good.mid(4), "Stream read error"},
      {"no length", QByteArray("\x10\x00", 2), "Stream read error"},
      {"empty file", QByteArray(), "Stream read error"},
  };
  for (const Case& c : cases) {
    Write(file, c.bytes);
    PESGraph chart;
    // A title set beforehand lets the check at the end show that a failed or empty load leaves the
    // chart untouched.
    chart.SetMainTitle(QStringLiteral("kept"));
    const QByteArray before = Archive(chart);
    if (c.error) {
      try {
        LoadGraphFile(chart, file);
        // ADD_FAILURE lets the remaining cases run; FAIL would return from the whole test.
        ADD_FAILURE() << c.name << ": no error";
      } catch (const EFileStreamError& e) {
        EXPECT_STREQ(e.what(), c.error) << c.name;
      }
    } else {
      EXPECT_NO_THROW(LoadGraphFile(chart, file)) << c.name;
    }
    EXPECT_EQ(Archive(chart), before) << c.name;
  }
  PESGraph chart;
  // Both a missing file and a folder that does not exist raise EFileStreamError.
  EXPECT_THROW(LoadGraphFile(chart, folder.Path(QStringLiteral("missing.ghf"))), EFileStreamError);
  EXPECT_THROW(StoreGraphFile(chart, folder.Path(QStringLiteral("no/such/folder.ghf"))), EFileStreamError);
}
