/*
 * Exercises the platform service functions through a Google Test fixture that gives each test a
 * fresh temporary directory. Tests point environment variables into that directory with ScopedEnv,
 * create files with Write, call the service under test, and compare the outcome using Read or
 * expected paths. The version tests build program files by joining EmbeddedVersionBlock with
 * generated filler bytes or with hand-laid blocks from BlockOf. They then check that
 * ReadVersionInfo either finds the block or returns no entries at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "QtPrinters.h"
#include "RecordedUrls.h"
#include "ScopedEnv.h"
#include "SystemServices.h"
#include "TestApp.h"
#include "VersionBlock.h"

namespace {

class SystemServicesTest : public ::testing::Test {
 protected:
  SystemServicesTest() { TestApp(); }

  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // The path is returned even when opening fails. EXPECT_TRUE only records that failure, so later
  // reads of the path will not find the bytes.
  QString Write(const QString& name, const QByteArray& bytes) const {
    QFile f(PathOf(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  static QByteArray Read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as the text "<unreadable>". That differs from every
    // content these tests expect, so the comparison fails instead of passing on empty data.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

  // Each test gets its own directory, which QTemporaryDir removes when the fixture is destroyed.
  QTemporaryDir dir_;
};

// ---------------------------------------------------------------------------------------------
// Folders

TEST_F(SystemServicesTest, DocumentsFolderIsFoundOnlyWhenItExists) {
  // HOME and XDG_CONFIG_HOME point into the temporary directory, so DocumentsFolder sees only the
  // folders this test creates.
  ScopedEnv home("HOME", PathOf("home").toUtf8().constData());
  ScopedEnv config("XDG_CONFIG_HOME", PathOf("home/.config").toUtf8().constData());
  ASSERT_TRUE(QDir().mkpath(PathOf("home/.config")));
  // With a config folder but no Documents folder, the result is nullopt rather than a path that
  // does not exist.
  EXPECT_EQ(DocumentsFolder(), std::nullopt);

  ASSERT_TRUE(QDir().mkpath(PathOf("home/Documents")));
  EXPECT_EQ(DocumentsFolder(), std::optional<QString>(PathOf("home/Documents")));

  // A folder the user's directory settings name instead.
  ASSERT_TRUE(QDir().mkpath(PathOf("home/Papers")));
  // The settings line names $HOME/Papers, which resolves inside the temporary home set above. It
  // takes precedence over the Documents folder that already exists.
  Write(QStringLiteral("home/.config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(DocumentsFolder(), std::optional<QString>(PathOf("home/Papers")));
}

TEST_F(SystemServicesTest, ProgramFolderAndFile) {
  const QString file = ProgramFilePath();
  EXPECT_TRUE(QFileInfo(file).isExecutable()) << file.toStdString();
  EXPECT_EQ(ProgramFolder(), QFileInfo(file).absolutePath());
  // A set folder overrides the executable's folder. An empty string clears the override, as the
  // last check shows.
  SetProgramFolderForTesting(PathOf("elsewhere"));
  EXPECT_EQ(ProgramFolder(), PathOf("elsewhere"));
  SetProgramFolderForTesting(QString());
  EXPECT_EQ(ProgramFolder(), QFileInfo(file).absolutePath());
}

// ---------------------------------------------------------------------------------------------
// Opening a file with its program: the desktop's part is stood in for by a handler of file URLs.

TEST_F(SystemServicesTest, OpensOnlyFilesThatExist) {
  RecordedUrls opened;
  const QString help = Write(QStringLiteral("KV527Help.htm"), "<html></html>");

  EXPECT_TRUE(OpenWithAssociatedProgram(help));
  EXPECT_FALSE(OpenWithAssociatedProgram(PathOf("missing.htm")));

  // Only the existing file reaches the handler; the missing path is refused before any URL is
  // produced.
  ASSERT_EQ(opened.urls.size(), 1);
  EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(help));
}

// ---------------------------------------------------------------------------------------------
// Writing a file whole

TEST_F(SystemServicesTest, WriteReplacesTheTargetWhole) {
  // Each byte is i*7 truncated to a char, so the content varies along its length. For example,
  // i=40 gives 280, which is stored as 24. A misplaced or stale piece of the file would therefore
  // show up in the comparison.
  QByteArray big(300000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);

  // A new file, then over an existing longer one: nothing of the old content may remain.
  EXPECT_TRUE(WriteFileWhole(PathOf("new.REC"), big.constData(), big.size()));
  EXPECT_EQ(Read(PathOf("new.REC")), big);
  // The old file is 500000 bytes and the new content 300000. A write that did not truncate would
  // leave 200000 trailing 'x' bytes, and Read would differ.
  const QString longer = Write(QStringLiteral("old.REC"), QByteArray(500000, 'x'));
  EXPECT_TRUE(WriteFileWhole(longer, big.constData(), big.size()));
  EXPECT_EQ(Read(longer), big);
}

TEST_F(SystemServicesTest, FailedWritesLeaveTheTargetAsItWasAndSayWhy) {
  const QByteArray bytes("new content");
  const QString readOnly = Write(QStringLiteral("readonly.REC"), "kept");
  // Mode 0444 makes the file read-only, so the write must fail and leave "kept" in place, as
  // checked after the loop.
  ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
  ASSERT_TRUE(QDir().mkpath(PathOf("folder")));

  const struct {
    const char* what;
    QString target;
    const char* reason;
  } cases[] = {
      {"target is a folder", PathOf("folder"), "Is a directory"},
      {"target folder missing", PathOf("nowhere/out.REC"), "No such file or directory"},
      {"read-only target", readOnly, "Access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString failure;
    EXPECT_FALSE(WriteFileWhole(c.target, bytes.constData(), bytes.size(), &failure));
    // The expected text comes from the same CreateFailureMessage call. Only the target and the
    // reason are compared, not the message wording.
    EXPECT_EQ(failure, CreateFailureMessage(c.target, QLatin1String(c.reason)));
  }
  EXPECT_EQ(Read(readOnly), QByteArray("kept"));
  EXPECT_TRUE(QFileInfo(PathOf("folder")).isDir());
}

// ---------------------------------------------------------------------------------------------
// Version information

QByteArray Marker() { return EmbeddedVersionBlock().left(16); }
// The marker and end mark are copied from the real block: its first 16 bytes and its last 4.
QByteArray EndMark() { return EmbeddedVersionBlock().right(4); }

// A block laid out by hand, for the cases the build never writes.
QByteArray BlockOf(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
  QByteArray body;
  for (const auto& [name, value] : entries) {
    // Each name and each value is preceded by its length in a single byte, so lengths above 255 do
    // not fit.
    body += static_cast<char>(name.size()) + name;
    body += static_cast<char>(value.size()) + value;
  }
  QByteArray block = Marker();
  // After the marker come a layout byte of 1, the entry count, and the body size as a low byte
  // then a high byte. A 300-byte body gives 44 then 1.
  block += static_cast<char>(1);
  block += static_cast<char>(entries.size());
  block += static_cast<char>(body.size() & 0xFF);
  block += static_cast<char>(body.size() >> 8);
  return block + body + EndMark();
}

// Bytes standing in for the rest of a program file.
QByteArray Filler(int size, char seed) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 31 + (i >> 7));
  return bytes;
}

TEST_F(SystemServicesTest, VersionIsReadFromAProgramFileThatCarriesTheBlock) {
  const QByteArray block = EmbeddedVersionBlock();
  struct Case {
    const char* what;
    QByteArray file;
  };
  const Case cases[] = {
      {"block alone", block},
      {"block inside a file", Filler(5000, 'a') + block + Filler(3000, 'b')},
      // Read a piece at a time: a block across the seam between two pieces is still found.
      {"block across a seam", Filler((1 << 20) - 7, 'c') + block + Filler(100, 'd')},
      // A stray marker without a block after it does not hide the real one.
      {"stray marker first", Filler(100, 'e') + Marker() + Filler(50, 'f') + block},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramVersionInfo info = ReadVersionInfo(Write(QStringLiteral("program"), c.file));
    EXPECT_EQ(info.FileVersion(), QStringLiteral("4.7.0.0"));
    EXPECT_EQ(info.ProductVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(info.Entries.size(), 2u);
  }

  // This test program carries the block as the program does.
  EXPECT_EQ(ReadVersionInfo(ProgramFilePath()).FileVersion(), QStringLiteral("4.7.0.0"));
  EXPECT_EQ(ReadProgramVersionInfo().ProductVersion(), QStringLiteral("1.0.0.0"));
}

TEST_F(SystemServicesTest, MissingOrBrokenVersionInformationReadsEmpty) {
  const QByteArray block = EmbeddedVersionBlock();
  const QByteArray onlyProduct = BlockOf({{"ProductVersion", "1.0.0.0"}});
  QByteArray wrongLayout = block;
  // Offset 16 is the layout byte, which is 1 in blocks built by BlockOf; 2 is a layout the reader
  // rejects.
  wrongLayout[16] = 2;
  QByteArray tooManyEntries = block;
  // Offset 17 holds the entry count. The real block has 2 entries, as checked above, so 3 asks for
  // more than the body holds.
  tooManyEntries[17] = 3;
  QByteArray sizeTooSmall = block;
  // Offsets 18 and 19 hold the body size. Lowering the low byte by one leaves the real body one
  // byte longer than the stated size.
  sizeTooSmall[18] = static_cast<char>(sizeTooSmall[18] - 1);
  QByteArray nameRunsOver = BlockOf({{"FileVersion", "4.7.0.0"}});
  // Offset 20 is the first body byte, the length of "FileVersion". Setting it to 200 makes the
  // name run past the body.
  nameRunsOver[20] = static_cast<char>(200);

  struct Case {
    const char* what;
    QByteArray file;
  };
  // The cuts use the layout above: 9 bytes is inside the marker, 18 inside the 4 header bytes, and
  // 30 inside the first name, which ends at 32.
  const Case cases[] = {
      {"empty file", {}},
      {"no block", Filler(20000, 'g')},
      {"cut in the marker", Filler(10, 'h') + block.left(9)},
      {"cut in the header", block.left(18)},
      {"cut in the entries", block.left(30)},
      {"end mark missing", block.left(block.size() - 4) + Filler(4, 'i')},
      {"cut in the end mark", block.left(block.size() - 2)},
      {"unknown layout", wrongLayout},
      {"more entries than bytes", tooManyEntries},
      {"entries longer than stated", sizeTooSmall},
      {"name longer than the entries", nameRunsOver},
      {"no entries at all", BlockOf({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramVersionInfo info = ReadVersionInfo(Write(QStringLiteral("program"), c.file));
    // A broken block yields no entries at all, never a partial list.
    EXPECT_EQ(info.FileVersion(), QString());
    EXPECT_TRUE(info.Entries.empty());
  }

  // A block without a file-version entry: the other entries are there, the file version is not.
  const ProgramVersionInfo product = ReadVersionInfo(Write(QStringLiteral("program"), onlyProduct));
  EXPECT_EQ(product.FileVersion(), QString());
  EXPECT_EQ(product.ProductVersion(), QStringLiteral("1.0.0.0"));

  // Paths that are no program file at all; a pipe must not wait for a writer.
  ASSERT_EQ(mkfifo(QFile::encodeName(PathOf("pipe")).constData(), 0600), 0);
  // A missing path, a directory, a FIFO with no writer, and /dev/zero, which never ends, must each
  // return empty without blocking.
  for (const QString& path : {PathOf("missing"), dir_.path(), PathOf("pipe"), QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(ReadVersionInfo(path).Entries.empty());
  }
}

}  // namespace
