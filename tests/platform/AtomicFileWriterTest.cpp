// The one file writer: the target is replaced only by a file written whole, every failure on the
// way (a full disk, a size limit) keeps the old file, a folder that takes no new files is written
// in place with the same promise, and names that stand for no file are neither replaced nor
// opened in a way that could wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "AtomicFileWriter.h"
#include "AwkwardFiles.h"
#include "SystemServices.h"
#include "TestHome.h"
#include "WriterSeam.h"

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

// A folder that takes no new files is written in place. Where the file system can reserve no room
// (ext2, NFSv3, many FUSE file systems), no old byte may be overwritten before the room is had:
// a full disk or a size limit then ends the write with the old file whole.
TEST(AtomicFileWriter, WritesInPlaceOnlyOnceTheRoomIsCertain) {
  const QByteArray old = NewBytes(20000);
  struct Case {
    const char* what;
    bool ext2;       // a real, full ext2 disk; otherwise reserving fails through the seam
    int newSize;     // bytes written
    rlim_t limit;    // files may not grow beyond this (0: no limit)
    QString reason;  // why it fails; empty: it is written
  } const cases[] = {
      {"no room to reserve, fits", false, 30000, 0, QString()},
      {"no room to reserve, shorter", false, 700, 0, QString()},
      {"no room to reserve, too large", false, 200000, 50000, QStringLiteral("File too large")},
      {"full ext2 disk", true, 200000, 0, QStringLiteral("No space left on device")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LoopMountedFileSystem> disk;
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("d"));
    if (c.ext2) {
      disk = std::make_unique<LoopMountedFileSystem>(QStringLiteral("ext2"), 2048);
      if (!disk->Mounted()) {
        std::printf("skipped \"%s\": %s\n", c.what, qPrintable(disk->Reason()));
        continue;
      }
      folder = disk->Path(QStringLiteral("d"));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/target.txt");
    WriteBytes(target, old);
    if (disk) disk->Fill(QStringLiteral("filler"));
    {
      WriterSeam noReserving(false, !c.ext2);
      FolderTakingNoNewFiles noNewFiles(folder);
      ASSERT_TRUE(noNewFiles.Active()) << noNewFiles.Reason().toStdString();
      const QByteArray bytes = NewBytes(c.newSize);
      AtomicFileWriter file(target);
      ASSERT_TRUE(file.Open());
      EXPECT_TRUE(file.InPlace());
      std::unique_ptr<FileSizeLimit> limit;
      if (c.limit) limit = std::make_unique<FileSizeLimit>(c.limit);
      WriteInPieces(file, bytes, 4096);
      EXPECT_EQ(file.Commit(), c.reason.isEmpty());
      EXPECT_EQ(file.ErrorString(), c.reason.isEmpty() ? QString() : c.reason);
      EXPECT_TRUE(ReadBytes(target) == (c.reason.isEmpty() ? bytes : old))
          << "the file holds the wrong bytes";
    }
    EXPECT_EQ(FilesIn(folder), QStringList{"target.txt"});
  }
}

// The file replaced is the one that reading the name gives, however the links on the way are
// written; the links stay links.
TEST(AtomicFileWriter, FollowsLinksAsTheSystemDoes) {
  QTemporaryDir dir;
  const QString root = dir.path() + QLatin1Char('/');
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("X/outside")));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("real/deep/dir")));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("real/deep/outside")));
  // X/a is real/deep/dir; its link.txt leads to real/deep/outside/real.txt, and a name read
  // against the link's path as written would reach the unrelated X/outside/real.txt instead.
  ASSERT_EQ(symlink("../real/deep/dir", QFile::encodeName(root + QStringLiteral("X/a")).constData()), 0);
  ASSERT_EQ(symlink("../outside/real.txt",
                    QFile::encodeName(root + QStringLiteral("real/deep/dir/link.txt")).constData()),
            0);
  ASSERT_EQ(symlink("nowhere/file", QFile::encodeName(root + QStringLiteral("dangling-folder")).constData()),
            0);
  ASSERT_EQ(symlink("new.txt", QFile::encodeName(root + QStringLiteral("dangling")).constData()), 0);
  ASSERT_EQ(symlink("loop", QFile::encodeName(root + QStringLiteral("loop")).constData()), 0);
  WriteBytes(root + QStringLiteral("real/deep/outside/real.txt"), kOld);
  WriteBytes(root + QStringLiteral("X/outside/real.txt"), kOld);
  const struct {
    const char* name;
    const char* reaches;  // the file that then holds the new bytes; empty: cannot be written
    const char* reason;
  } cases[] = {
      {"X/a/link.txt", "real/deep/outside/real.txt", ""},
      {"dangling", "new.txt", ""},
      {"dangling-folder", "", "No such file or directory"},
      {"loop", "", "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = root + QLatin1String(c.name);
    AtomicFileWriter file(name);
    const bool opened = file.Open() && file.Write(NewBytes(11)) && file.Commit();
    EXPECT_EQ(opened, *c.reaches != 0);
    EXPECT_EQ(file.ErrorString(), *c.reaches ? QString() : QLatin1String(c.reason));
    if (!opened) continue;
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    EXPECT_EQ(ReadBytes(name), NewBytes(11));
    EXPECT_EQ(ReadBytes(root + QLatin1String(c.reaches)), NewBytes(11));
  }
  EXPECT_EQ(ReadBytes(root + QStringLiteral("X/outside/real.txt")), kOld);
}

// While it is written, the new file is nobody's but ours: unnamed, or named and private; only once
// complete does it take the old file's permissions, owner and group. A new file gets what a newly
// created file gets.
TEST(AtomicFileWriter, TheNewFileIsPrivateUntilItTakesTheOldOnesPlace) {
  const bool superuser = geteuid() == 0;
  const mode_t oldMask = umask(027);
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed new file" : "named new file");
    WriterSeam noUnnamedFiles(!unnamedFiles, false);
    const struct {
      bool oldFile;
      unsigned oldMode, seenMode;
      uid_t owner;
      gid_t group;
    } cases[] = {
        {true, 0600, 0600, superuser ? 12345u : geteuid(), superuser ? 54321u : getegid()},
        {true, 0664, 0664, superuser ? 12345u : geteuid(), getegid()},
        {false, 0, 0640, geteuid(), getegid()},
    };
    for (const auto& c : cases) {
      QTemporaryDir dir;
      const QString target = dir.filePath(QStringLiteral("target.txt"));
      const QByteArray path = QFile::encodeName(target);
      if (c.oldFile) {
        WriteBytes(target, kOld);
        ASSERT_EQ(chmod(path.constData(), c.oldMode), 0);
        ASSERT_EQ(chown(path.constData(), c.owner, c.group), 0);
      }
      AtomicFileWriter file(target);
      ASSERT_TRUE(file.Open());
      file.Write(NewBytes(100));
      // Half way: the folder holds the old file and at most one private new one.
      for (const QString& name : FilesIn(dir.path())) {
        if (name == QLatin1String("target.txt")) continue;
        EXPECT_FALSE(unnamedFiles) << "a name for an unnamed file: " << name.toStdString();
        EXPECT_EQ(ModeOf(dir.filePath(name)), 0600u) << name.toStdString();
      }
      ASSERT_TRUE(file.Commit());
      struct stat st {};
      ASSERT_EQ(stat(path.constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.seenMode);
      EXPECT_EQ(st.st_uid, c.owner);
      EXPECT_EQ(st.st_gid, c.group);
      EXPECT_EQ(ReadBytes(target), NewBytes(100));
      EXPECT_EQ(FilesIn(dir.path()), QStringList{"target.txt"});
    }
  }
  umask(oldMask);
}

// A writer killed half way leaves nothing that a later write does not clean up, and any name the
// system takes can be written, however long.
TEST(AtomicFileWriter, LeavesNothingBehindAndTakesEveryNameTheSystemTakes) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed new file" : "named new file");
    WriterSeam noUnnamedFiles(!unnamedFiles, false);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    WriteBytes(target, kOld);
    for (int killed = 0; killed < 2; ++killed) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        AtomicFileWriter file(target);
        if (file.Open()) file.Write(NewBytes(100000));
        raise(SIGKILL);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(ReadBytes(target), kOld);
    EXPECT_EQ(FilesIn(dir.path()).size(), unnamedFiles ? 1 : 3)
        << FilesIn(dir.path()).join(' ').toStdString();
    AtomicFileWriter file(target);
    ASSERT_TRUE(file.Open() && file.Write(NewBytes(9)) && file.Commit());
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"target.txt"});
  }

  QTemporaryDir dir;
  for (const int length : {248, 249, 255, 256}) {
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".txt");
    AtomicFileWriter file(dir.filePath(name));
    const bool written = file.Open() && file.Write(NewBytes(length)) && file.Commit();
    EXPECT_EQ(written, length <= 255) << length;
    EXPECT_EQ(file.ErrorString(), written ? QString() : QStringLiteral("File name too long"));
    if (written) {
      EXPECT_EQ(ReadBytes(dir.filePath(name)), NewBytes(length));
    }
  }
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
