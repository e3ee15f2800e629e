// The one file writer: the target is replaced only by a file written whole, every failure on the
// way (a full disk, a size limit) keeps the old file, a folder that takes no new files is written
// in place with the same promise, and names that stand for no file are neither replaced nor
// opened in a way that could wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "AtomicFileWriter.h"
#include "AwkwardFiles.h"
#include "SystemServices.h"
#include "TestHome.h"

namespace {

const QByteArray kOld("the file that was there\n");

QByteArray NewBytes(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

unsigned ModeOf(const QString& path) {
  struct stat st {};
  stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

// Writes `bytes` in pieces of `piece` bytes, as the text export and the copy do.
bool WriteInPieces(AtomicFileWriter& file, const QByteArray& bytes, int piece) {
  bool written = true;
  for (int at = 0; at < bytes.size(); at += piece) written = file.Write(bytes.mid(at, piece)) && written;
  return written;
}

TEST(AtomicFileWriter, ReplacesTheFileOnlyWithOneWrittenWhole) {
  constexpr rlim_t kLimit = 64;  // above the old file, below the longer new one
  struct Case {
    const char* what;
    bool noNewFiles;  // written in place
    bool oldFile;     // a file is there before
    int newSize;      // bytes written
    bool limited;     // files may not grow beyond kLimit meanwhile
  } const cases[] = {
      {"longer, beside", false, true, 300, false},
      {"shorter, beside", false, true, 5, false},
      {"new file, beside", false, false, 300, false},
      {"longer, beside, too large", false, true, 300, true},
      {"new file, beside, too large", false, false, 300, true},
      {"longer, in place", true, true, 300, false},
      {"shorter, in place", true, true, 5, false},
      {"longer, in place, too large", true, true, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    if (c.oldFile) {
      WriteBytes(target, kOld);
      ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0640), 0);
    }
    std::optional<FolderTakingNoNewFiles> folder;
    if (c.noNewFiles) {
      folder.emplace(dir.path());
      if (!folder->Active()) {
        ADD_FAILURE() << "cannot keep new files out of a folder here: " << folder->Reason().toStdString();
        continue;
      }
    }
    const QByteArray bytes = NewBytes(c.newSize);
    bool committed = false;
    AtomicFileWriter file(target);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.InPlace(), c.noNewFiles);
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.limited) limit = std::make_unique<FileSizeLimit>(kLimit);
      WriteInPieces(file, bytes, 10);
      committed = file.Commit();
    }
    EXPECT_EQ(committed, !c.limited);
    if (c.limited) {
      EXPECT_EQ(file.ErrorString(), QStringLiteral("File too large"));
      EXPECT_EQ(file.WriteFailureMessage(),
                QStringLiteral("Cannot write file \"%1\". File too large").arg(target));
    }
    const bool replaced = !c.limited;
    EXPECT_EQ(ReadBytes(target).toStdString(), (replaced    ? bytes
                                                : c.oldFile ? kOld
                                                            : QByteArray())
                                                   .toStdString());
    EXPECT_EQ(FilesIn(dir.path()), replaced || c.oldFile ? QStringList{"target.txt"} : QStringList{});
    // A file written over keeps its permissions.
    if (c.oldFile) {
      EXPECT_EQ(ModeOf(target), 0640u);
    }
  }
}

TEST(AtomicFileWriter, LeavesTheOldFileWhenNotCommittedAndFollowsLinks) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target.txt"));
  WriteBytes(target, kOld);
  {
    AtomicFileWriter file(target);
    ASSERT_TRUE(file.Open());
    file.Write(NewBytes(100));
  }
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"target.txt"});

  // The link stays a link, and the file it points to gets the bytes.
  const QString link = dir.filePath(QStringLiteral("link.txt"));
  ASSERT_TRUE(QFile::link(target, link));
  AtomicFileWriter file(link);
  ASSERT_TRUE(file.Open());
  file.Write(NewBytes(7));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadBytes(target), NewBytes(7));
}

// Folders, pipes and read-only files are no file to replace; a pipe in the target's place must
// not make the writer wait.
TEST(AtomicFileWriter, NamesThatStandForNoWritableFileCannotBeCreated) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  const QString readOnly = dir.filePath(QStringLiteral("readonly.txt"));
  WriteBytes(readOnly, kOld);
  ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
  NamedPipe pipe(dir.filePath(QStringLiteral("pipe")), std::chrono::seconds(10));
  ASSERT_TRUE(pipe.Made());
  const struct {
    QString name, reason;
  } cases[] = {
      {QStringLiteral("folder"), QStringLiteral("Is a directory")},
      {QStringLiteral("pipe"), QStringLiteral("Not a regular file")},
      {QStringLiteral("readonly.txt"), QStringLiteral("Permission denied")},
      {QStringLiteral("nowhere/file.txt"), QStringLiteral("No such file or directory")},
  };
  for (const auto& c : cases) {
    AtomicFileWriter file(dir.filePath(c.name));
    EXPECT_FALSE(file.Open()) << c.name.toStdString();
    EXPECT_EQ(file.ErrorString(), c.reason) << c.name.toStdString();
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_FALSE(pipe.Unblocked());
  EXPECT_EQ(ReadBytes(readOnly), kOld);
  EXPECT_EQ(FilesIn(dir.path()), (QStringList{"pipe", "readonly.txt"}));
}

TEST(OpenFileForReading, OpensRegularFilesOnlyAndNeverWaits) {
  QTemporaryDir dir;
  const QString regular = dir.filePath(QStringLiteral("file.txt"));
  WriteBytes(regular, kOld);
  NamedPipe pipe(dir.filePath(QStringLiteral("pipe")), std::chrono::seconds(10));
  ASSERT_TRUE(pipe.Made());
  const struct {
    QString path, reason;  // reason empty: opens
  } cases[] = {
      {regular, QString()},
      {dir.filePath(QStringLiteral("pipe")), QStringLiteral("Not a regular file")},
      {dir.path(), QStringLiteral("Is a directory")},
      {QStringLiteral("/dev/null"), QStringLiteral("Not a regular file")},
      {dir.filePath(QStringLiteral("missing")), QStringLiteral("No such file or directory")},
  };
  for (const auto& c : cases) {
    QFile file(c.path);
    QString reason;
    EXPECT_EQ(OpenFileForReading(file, &reason), c.reason.isEmpty()) << c.path.toStdString();
    EXPECT_EQ(reason, c.reason) << c.path.toStdString();
    if (c.reason.isEmpty()) {
      EXPECT_EQ(file.readAll(), kOld);
    }
  }
  EXPECT_FALSE(pipe.Unblocked()) << "opening the pipe waited for a writer";
}

}  // namespace
