// The settings file: values read with their defaults and checks, the file written byte for byte
// and in place, and the date order derived from a short date format.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "IniFile.h"
#include "Settings.h"
#include "SharedRecords.h"
#include "TestHome.h"

namespace {
// These are the exact bytes written from default values: the sections and keys in this order, CRLF
// line ends and empty titles. Its values (port 0, auto search on, rate 2, scales 50 and -10, unit
// C, hint 1) are also the defaults the read cases expect.
const QByteArray kDefaultFile =
    "[Link]\r\nModel=527\r\nConnected Port=0\r\nAuto Search=1\r\n"
    "[RealTime]\r\nSampling Rate=2\r\n"
    "[Graph Option]\r\nMax. Scale=50\r\nMin. Scale=-10\r\nMain Unit=C\r\n"
    "[Hint]\r\nShow Hint=1\r\n"
    "[MainTitle]\r\nMain Title=\r\n"
    "[SubTitle]\r\nSub Title=\r\n";

// One settings file and the values expected after reading it; minuteItem and secondItem are the
// combo box items that SamplingRateSelection picks for the rate that was read.
struct ReadCase {
  const char* name;
  QByteArray file;  // null: no file at all
  int portIndex;
  bool autoSearch;
  int samplingRate;
  int minuteItem;  // -1: no selection
  int secondItem;
  int maxScale;
  int minScale;
  const char* mainUnit;
  int showHint;
  const char* mainTitle;
};

class SettingsRead : public testing::TestWithParam<ReadCase> {};

// Writes the case's bytes unless the file is null. PortIndex starts at 99, so a case expecting 0
// shows that reading sets the default rather than leaving the old value.
TEST_P(SettingsRead, ReadsValuesWithDefaultsAndChecks) {
  const ReadCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  if (!c.file.isNull()) WriteBytes(path, c.file);

  TAppSettings settings;
  TMeterLink link;
  link.PortIndex = 99;
  ReadSettingsFile(path, settings, link);

  // Every case expects 527, including a file that stores Model=100.
  EXPECT_EQ(settings.Model, 527);
  EXPECT_EQ(link.PortIndex, c.portIndex);
  EXPECT_EQ(settings.AutoSearch, c.autoSearch);
  EXPECT_EQ(settings.SamplingRate, c.samplingRate);
  // The rate splits into minute and second items: 125 gives 2 and 5 (2*60+5), and 2 gives 0 and 2.
  // 3700 is 61 minutes and 40 seconds, so there is no minute item (-1) but the second item is 40.
  const TSamplingRateSelection selection = SamplingRateSelection(settings.SamplingRate);
  EXPECT_EQ(selection.Minute, c.minuteItem);
  EXPECT_EQ(selection.Second, c.secondItem);
  EXPECT_EQ(settings.MaxScale, c.maxScale);
  EXPECT_EQ(settings.MinScale, c.minScale);
  EXPECT_EQ(settings.MainUnit, QString::fromUtf8(c.mainUnit));
  EXPECT_EQ(settings.ShowHint, c.showHint);
  EXPECT_EQ(settings.MainTitle, QString::fromUtf8(c.mainTitle));
}

// Rate 0 and negative rates read as 2, while 1 stays 1. Any Auto Search other than 0 reads as on.
// Non-numbers and empty values keep their defaults. Hex is accepted only after 0x or 0X (0x1F is
// 31, 0X10 is 16), and a bare 0x gives the default. $1F, -0x10 and 99999999999 also give defaults,
// but +4 is taken. Names ignore case and surrounding blanks, and quotes around a value are
// removed. Only the first of repeated keys counts, and a key outside its own section is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    testing::Values(
        ReadCase{"NoFile", QByteArray(), 0, true, 2, 0, 2, 50, -10, "C", 1, ""},
        ReadCase{"DefaultsFile", kDefaultFile, 0, true, 2, 0, 2, 50, -10, "C", 1, ""},
        ReadCase{"ModelAndRateZero", "[Link]\r\nModel=100\r\n[RealTime]\r\nSampling Rate=0\r\n", 0, true, 2,
                 0, 2, 50, -10, "C", 1, ""},
        ReadCase{"Rate125", "[RealTime]\r\nSampling Rate=125\r\n", 0, true, 125, 2, 5, 50, -10, "C", 1, ""},
        ReadCase{"Rate3700BeyondMinutes", "[RealTime]\r\nSampling Rate=3700\r\n", 0, true, 3700, -1, 40, 50,
                 -10, "C", 1, ""},
        // Below one second the real-time graph's time would stand still or run backwards.
        ReadCase{"NegativeRateReadsAsTwo", "[RealTime]\r\nSampling Rate=-5\r\n", 0, true, 2, 0, 2, 50, -10,
                 "C", 1, ""},
        ReadCase{"LowestRateReadsAsTwo", "[RealTime]\r\nSampling Rate=-2147483648\r\n", 0, true, 2, 0, 2, 50,
                 -10, "C", 1, ""},
        ReadCase{"OneSecondStays", "[RealTime]\r\nSampling Rate=1\r\n", 0, true, 1, 0, 1, 50, -10, "C", 1,
                 ""},
        ReadCase{"AutoSearchFive", "[Link]\r\nAuto Search=5\r\n", 0, true, 2, 0, 2, 50, -10, "C", 1, ""},
        ReadCase{"AutoSearchOff", "[Link]\r\nAuto Search=0\r\nConnected Port=3\r\n", 3, false, 2, 0, 2, 50,
                 -10, "C", 1, ""},
        ReadCase{"NotANumberGivesDefault", "[Graph Option]\r\nMax. Scale=abc\r\nMin. Scale=\r\n", 0, true, 2,
                 0, 2, 50, -10, "C", 1, ""},
        ReadCase{"HexAfter0x",
                 "[Graph Option]\r\nMax. Scale=0x1F\r\nMin. Scale=0X10\r\n[Hint]\r\nShow Hint=0x\r\n", 0,
                 true, 2, 0, 2, 31, 16, "C", 1, ""},
        ReadCase{"OnlyDecimalOr0xHexIsAnInteger",
                 "[Graph Option]\r\nMax. Scale=$1F\r\nMin. Scale=-0x10\r\n[Hint]\r\nShow Hint=99999999999\r\n"
                 "[Link]\r\nConnected Port=+4\r\n",
                 4, true, 2, 0, 2, 50, -10, "C", 1, ""},
        ReadCase{
            "NamesIgnoreCaseAndBlanks",
            "[graph option]\nMAX. SCALE = 80 \n main unit=F\n[MAINTITLE]\nMain Title = \"Cold room 2\" \n", 0,
            true, 2, 0, 2, 80, -10, "F", 1, "Cold room 2"},
        ReadCase{"KeyOutsideItsSectionIgnored",
                 "Max. Scale=70\r\n[Hint]\r\nMax. Scale=60\r\n[Graph Option]\r\n", 0, true, 2, 0, 2, 50, -10,
                 "C", 1, ""},
        ReadCase{"FirstOfRepeatedKeysWins", "[Hint]\r\nShow Hint=0\r\nShow Hint=1\r\n", 0, true, 2, 0, 2, 50,
                 -10, "C", 0, ""},
        ReadCase{"Utf8Title", "[MainTitle]\r\nMain Title=\xe6\xba\xab\xe6\xbf\x95\xe5\xba\xa6\r\n", 0, true,
                 2, 0, 2, 50, -10, "C", 1, "\xe6\xba\xab\xe6\xbf\x95\xe5\xba\xa6"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// With no file, reading sets every default, so the written file must equal kDefaultFile byte for
// byte.
TEST(SettingsWrite, FromScratchHoldsEveryKeyInOrderWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  TAppSettings settings;
  TMeterLink link;
  ReadSettingsFile(path, settings, link);
  WriteSettingsFile(path, settings, link);
  EXPECT_EQ(ReadBytes(path), kDefaultFile);
}

// Auto Search comes before Connected Port here because keys already present keep their place, and
// the missing key is added after them.
TEST(SettingsWrite, StoredModelAndAutoSearchComeBackNormalised) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  WriteBytes(path, "[Link]\r\nModel=100\r\nAuto Search=5\r\n");
  TAppSettings settings;
  TMeterLink link;
  ReadSettingsFile(path, settings, link);
  WriteSettingsFile(path, settings, link);
  EXPECT_TRUE(ReadBytes(path).startsWith("[Link]\r\nModel=527\r\nAuto Search=1\r\nConnected Port=0\r\n"));
}

// Existing lines stay as they are, with their own line ends. A changed key is rewritten with its
// canonical name and CRLF (model = 527 becomes Model=527). Missing keys go after the section's
// last key, before its blank line. Missing sections are appended in default order. The
// unterminated last line gains CRLF.
TEST(SettingsWrite, KeepsOtherLinesInPlaceAndAddsWhatIsMissing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  // Comments, foreign keys and sections, LF-only lines, a blank line, an unchanged value and a
  // last line without a line end.
  WriteBytes(path,
             "; written by hand\r\n"
             "[Other]\r\nKeep=me\r\n"
             "[link]\nmodel = 527\nPort Owner=lab\n\n"
             "[Graph Option]\r\nMain Unit=F\r\nColour=blue\r\n"
             "[Extra]\r\nTail=1");
  TAppSettings settings;
  TMeterLink link;
  ReadSettingsFile(path, settings, link);
  settings.MaxScale = 75;
  // The line break inside the title is written as a space, so the value stays on one line.
  settings.MainTitle = QStringLiteral("Line one\nline two");
  link.PortIndex = 2;
  WriteSettingsFile(path, settings, link);
  EXPECT_EQ(ReadBytes(path),
            QByteArray("; written by hand\r\n"
                       "[Other]\r\nKeep=me\r\n"
                       "[link]\nModel=527\r\nPort Owner=lab\nConnected Port=2\r\nAuto Search=1\r\n\n"
                       "[Graph Option]\r\nMain Unit=F\r\nColour=blue\r\nMax. Scale=75\r\nMin. Scale=-10\r\n"
                       "[Extra]\r\nTail=1\r\n"
                       "[RealTime]\r\nSampling Rate=2\r\n"
                       "[Hint]\r\nShow Hint=1\r\n"
                       "[MainTitle]\r\nMain Title=Line one line two\r\n"
                       "[SubTitle]\r\nSub Title=\r\n"));
}

// MaxScale starts at 0, so getting 50 back shows that a pipe is not opened and every default is
// still set.
TEST(SettingsRead, SomethingOtherThanAFileReadsAsNoFile) {
  QTemporaryDir dir;
  // A pipe in the file's place: opening it to read would wait for a writer that never comes.
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  // If the pipe cannot be made, the test stops here rather than reading an ordinary missing file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  TAppSettings settings;
  settings.MaxScale = 0;
  TMeterLink link;
  ReadSettingsFile(path, settings, link);
  EXPECT_EQ(settings.MaxScale, 50);
}

// Each failed write raises EIniFileException. For a folder the message is "Unable to write to "
// followed by the path, and the folder is still there afterwards.
TEST(SettingsWrite, UnwritableFileRaisesAndLeavesItAlone) {
  QTemporaryDir dir;
  // A folder where the file should be: no write can succeed, not even for the superuser.
  const QString path = dir.filePath(QStringLiteral("kv527.INI"));
  ASSERT_TRUE(QDir().mkdir(path));
  TAppSettings settings;
  TMeterLink link;
  try {
    WriteSettingsFile(path, settings, link);
    FAIL() << "no error raised";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Unable to write to ") + path);
  }
  EXPECT_TRUE(QFileInfo(path).isDir());

  const QString missingFolder = dir.filePath(QStringLiteral("gone/kv527.INI"));
  // A path whose folder does not exist fails in the same way, without the folder being created.
  EXPECT_THROW(WriteSettingsFile(missingFolder, settings, link), EIniFileException);

  // A file made read-only keeps its settings, also for the superuser.
  const QString readOnly = dir.filePath(QStringLiteral("frozen.INI"));
  WriteBytes(readOnly, "[RealTime]\r\nSampling Rate=30\r\n");
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  EXPECT_THROW(WriteSettingsFile(readOnly, settings, link), EIniFileException);
  // The read-only file keeps its bytes exactly, so the failed write left its contents untouched.
  EXPECT_EQ(ReadBytes(readOnly), QByteArray("[RealTime]\r\nSampling Rate=30\r\n"));
}

// Only a dot in the file's own name counts as an extension: ".exe" is replaced, and the base name
// keeps its case (KV527). The ".d" in a folder name is left alone and ".INI" is appended.
TEST(SettingsFileName, ReplacesTheExtensionOrAddsOne) {
  EXPECT_EQ(SettingsFileName(QStringLiteral("/opt/kv/kv527")), QStringLiteral("/opt/kv/kv527.INI"));
  EXPECT_EQ(SettingsFileName(QStringLiteral("/opt/kv/KV527.exe")), QStringLiteral("/opt/kv/KV527.INI"));
  EXPECT_EQ(SettingsFileName(QStringLiteral("/opt/kv.d/kv527")), QStringLiteral("/opt/kv.d/kv527.INI"));
}

}  // namespace
