// The file writer among others: several programs saving into one folder at once, other users'
// links and files in a shared folder, a folder swapped half way, a failure at any system call of
// a save, names whose bytes are no valid text, and what the new file takes over from the old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AtomicFileWriter.h"
#include "AwkwardFiles.h"
#include "SystemServices.h"
#include "TestHome.h"
#include "WriterSeam.h"

namespace {

const QByteArray kOld("the file that was there\n");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Content that tells whose save it was and shows at once whether it is whole.
QByteArray SaveContent(int writer, int round, int size) {
  QByteArray head =
      QByteArray("writer ") + QByteArray::number(writer) + " round " + QByteArray::number(round) + '\n';
  QByteArray bytes = head;
  while (bytes.size() < size) bytes += static_cast<char>('a' + (bytes.size() + writer) % 26);
  bytes.truncate(std::max(size, head.size()));
  return bytes;
}

bool Save(const QString& path, const QByteArray& bytes) {
  AtomicFileWriter file(path);
  return file.Open() && file.Write(bytes) && file.Commit();
}

QByteArray ReadLocked(const QString& path) {
  const int fd = open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_SH) != 0) return QByteArray();
  QByteArray bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<int>(n));
  close(fd);
  return bytes;
}

// Runs `work` in a child process; its exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Several programs save into one folder at once, 60 times each: every save succeeds and leaves
// its own content whole in its own file; a file they all save holds one save whole at any time.
TEST(AtomicFileWriterSharing, SavesAtTheSameTimeEachKeepTheirOwnContent) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 60;
  const struct {
    const char* what;
    bool unnamedFiles;
    bool oneFile;  // all save the same file
    bool inPlace;  // the folder takes no new files
  } cases[] = {
      {"own files, unnamed new files", true, false, false},
      {"own files, named new files", false, false, false},
      {"one file, unnamed new files", true, true, false},
      {"one file, named new files", false, true, false},
      {"one file, in place", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const auto target = [&](int writer) {
      return dir.filePath(c.oneFile ? QStringLiteral("shared.ini")
                                    : QStringLiteral("file-%1.ini").arg(writer));
    };
    for (int writer = 0; writer < kWriters; ++writer) WriteBytes(target(writer), kOld);
    std::optional<FolderTakingNoNewFiles> noNewFiles;
    if (c.inPlace) {
      noNewFiles.emplace(dir.path());
      ASSERT_TRUE(noNewFiles->Active()) << noNewFiles->Reason().toStdString();
    }
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        WriterSeam calls(!c.unnamedFiles);
        for (int round = 0; round < kRounds; ++round) {
          const QByteArray bytes = SaveContent(writer, round, 200 + (writer * 997 + round * 131) % 30000);
          AtomicFileWriter file(target(writer));
          if (!(file.Open() && file.Write(bytes) && file.Commit())) {
            std::fprintf(stderr, "writer %d round %d: %s\n", writer, round, qPrintable(file.ErrorString()));
            _exit(1);
          }
          // A file written in place is read under the writers' lock, as another writer would.
          const QByteArray now = c.inPlace ? ReadLocked(target(writer)) : ReadBytes(target(writer));
          if (!c.oneFile && now != bytes) _exit(2);
          if (c.oneFile && !now.startsWith("writer ")) _exit(3);
          if (c.oneFile) {
            const QList<QByteArray> head = now.left(now.indexOf('\n')).split(' ');
            if (head.size() != 4 || now != SaveContent(head[1].toInt(), head[3].toInt(), now.size()))
              _exit(4);
          }
        }
        _exit(0);
      }
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a writer failed: " << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    noNewFiles.reset();
    QStringList expected;
    for (int writer = 0; writer < (c.oneFile ? 1 : kWriters); ++writer)
      expected << QFileInfo(target(writer)).fileName();
    expected.sort();
    EXPECT_EQ(FilesIn(dir.path()), expected);
  }
}

// A save whose rename is held back while another save runs and cleans up in the same folder still
// ends with its own content in its own file.
TEST(AtomicFileWriterSharing, ASaveHeldBackBeforeItsNameKeepsItsOwnContent) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed new files" : "named new files");
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.txt"));
    const QString b = dir.filePath(QStringLiteral("B.txt"));
    WriteBytes(a, kOld);
    WriteBytes(b, kOld);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t slow = fork();
    ASSERT_GE(slow, 0);
    if (slow == 0) {
      WriterSeam calls(!unnamedFiles);
      calls->BeforeCall = [&](const char* call) {
        if (std::strcmp(call, "renameat") == 0) {
          (void)write(ready[1], "x", 1);
          usleep(300000);
        }
        return 0;
      };
      _exit(Save(a, SaveContent(1, 0, 5000)) ? 0 : 1);
    }
    char x = 0;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    {
      WriterSeam calls(!unnamedFiles);
      EXPECT_TRUE(Save(b, SaveContent(2, 0, 7000)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(slow, &status, 0), slow);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(a), SaveContent(1, 0, 5000));
    EXPECT_EQ(ReadBytes(b), SaveContent(2, 0, 7000));
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"A.txt", "B.txt"}));
    close(ready[0]);
    close(ready[1]);
  }
}

// A failure at any one system call of a save leaves either the old file or the new one whole,
// says truly which, and leaves no file of the writer's behind.
TEST(AtomicFileWriterSharing, AFailureAtAnySystemCallLeavesOneWholeFileAndATrueReport) {
  const struct {
    const char* what;
    bool oldFile;
    bool unnamedFiles;
    bool inPlace;
    int newSize;
  } cases[] = {
      {"replacing, unnamed new file", true, true, false, 3000},
      {"replacing, named new file", true, false, false, 3000},
      {"new file, unnamed", false, true, false, 3000},
      {"new file, named", false, false, false, 3000},
      {"in place, longer", true, true, true, 3000},
      {"in place, shorter", true, true, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = SaveContent(7, 7, c.newSize);
    int failures = 0;
    for (int failing = 1;; ++failing) {
      SCOPED_TRACE(failing);
      QTemporaryDir dir;
      const QString target = dir.filePath(QStringLiteral("target.txt"));
      if (c.oldFile) WriteBytes(target, kOld);
      // Another user's file, where we can make one: the new file is given away before its name.
      if (c.oldFile && geteuid() == 0) {
        ASSERT_EQ(chown(Native(target).constData(), 12345, 54321), 0);
      }
      std::optional<FolderTakingNoNewFiles> noNewFiles;
      if (c.inPlace) {
        noNewFiles.emplace(dir.path());
        ASSERT_TRUE(noNewFiles->Active()) << noNewFiles->Reason().toStdString();
      }
      std::vector<std::string> calls;
      std::string failed;
      bool committed = false;
      QString reason;
      {
        WriterSeam seam(!c.unnamedFiles);
        seam->BeforeCall = [&](const char* call) {
          calls.emplace_back(call);
          if (static_cast<int>(calls.size()) != failing) return 0;
          failed = call;
          return EIO;
        };
        AtomicFileWriter file(target);
        committed = file.Open() && file.Write(bytes) && file.Commit();
        reason = file.ErrorString();
      }
      noNewFiles.reset();
      if (failed.empty()) break;  // the save made fewer calls than that
      ++failures;
      const QByteArray now = QFile::exists(target) ? ReadBytes(target) : QByteArray();
      const QByteArray before = c.oldFile ? kOld : QByteArray();
      if (committed) {
        EXPECT_EQ(now, bytes) << "a save that failed at " << failed << " was reported as done";
      } else {
        EXPECT_EQ(reason, QStringLiteral("Input/output error")) << failed;
        // Only the folder's sync comes after the name was taken: the new file is then in place.
        const auto earlier = [&](const char* call) {
          return std::find(calls.begin(), calls.begin() + failing - 1, call) != calls.begin() + failing - 1;
        };
        const bool named = now == bytes && (earlier("renameat") || (!c.oldFile && earlier("linkat")));
        EXPECT_TRUE(now == before || named)
            << "failed at " << failed << ", the file holds " << now.size() << " bytes of neither save";
      }
      const QStringList expected = QFile::exists(target) ? QStringList{"target.txt"} : QStringList{};
      EXPECT_EQ(FilesIn(dir.path()), expected) << "failed at " << failed;
    }
    EXPECT_GT(failures, 5);
  }
}

// In a shared folder (world-writable and sticky), the superuser follows no link and replaces no
// file of another user, as the system's own open would not; its own, and the folder owner's, it
// does. Everything else is left as it was, and nothing is made where the link pointed.
TEST(AtomicFileWriterSharing, OtherUsersLinksAndFilesInASharedFolderAreLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as a second user";
  constexpr uid_t kOther = 65534;
  QTemporaryDir dir;
  const QString root = dir.path() + QLatin1Char('/');
  ASSERT_EQ(chmod(Native(dir.path()).constData(), 0755), 0);
  const QString shared = root + QStringLiteral("shared");
  const QString theirs = root + QStringLiteral("theirs");  // a shared folder the other user owns
  const QString mine = root + QStringLiteral("private");   // a folder only the superuser may enter
  for (const QString& folder : {shared, theirs}) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(chmod(Native(folder).constData(), 01777), 0);
  }
  ASSERT_EQ(chown(Native(theirs).constData(), kOther, kOther), 0);
  ASSERT_TRUE(QDir().mkpath(mine));
  ASSERT_EQ(chmod(Native(mine).constData(), 0700), 0);
  const QString secret = mine + QStringLiteral("/secret.txt");
  WriteBytes(secret, kOld);
  WriteBytes(shared + QStringLiteral("/mine.txt"), kOld);
  ASSERT_EQ(symlink(Native(secret).constData(), Native(shared + QStringLiteral("/my-link.txt")).constData()),
            0);

  // What the other user makes.
  ASSERT_EQ(InChild([&] {
              if (setresgid(kOther, kOther, kOther) != 0 || setresuid(kOther, kOther, kOther) != 0) return 1;
              bool made = true;
              for (const QString& folder : {shared, theirs}) {
                made = symlink(Native(secret).constData(),
                               Native(folder + QStringLiteral("/report.txt")).constData()) == 0 &&
                       made;
                made = symlink(Native(mine + QStringLiteral("/created.txt")).constData(),
                               Native(folder + QStringLiteral("/dangling.txt")).constData()) == 0 &&
                       made;
                QFile file(folder + QStringLiteral("/target.txt"));
                made = file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size() && made;
                file.close();
                made = chmod(Native(folder + QStringLiteral("/target.txt")).constData(), 0600) == 0 && made;
              }
              return made ? 0 : 2;
            }),
            0);

  const QString foreignLink = QStringLiteral("Not followed: a link of another user in a shared folder");
  const QString foreignFile = QStringLiteral("Not replaced: a file of another user in a shared folder");
  const struct {
    QString name;
    QString reason;  // empty: written
  } cases[] = {
      {shared + QStringLiteral("/report.txt"), foreignLink},
      {shared + QStringLiteral("/dangling.txt"), foreignLink},
      {shared + QStringLiteral("/target.txt"), foreignFile},
      {shared + QStringLiteral("/mine.txt"), QString()},
      {shared + QStringLiteral("/my-link.txt"), QString()},
      // In a shared folder of the other user's, their links and files are the owner's.
      {theirs + QStringLiteral("/target.txt"), QString()},
      {theirs + QStringLiteral("/report.txt"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    AtomicFileWriter file(c.name);
    const bool written = file.Open() && file.Write(SaveContent(0, 0, 100)) && file.Commit();
    EXPECT_EQ(written, c.reason.isEmpty());
    EXPECT_EQ(file.ErrorString(), c.reason.isEmpty() ? QString() : c.reason);
    if (!written) {
      EXPECT_FALSE(QFileInfo(c.name).isFile() && ReadBytes(c.name) == SaveContent(0, 0, 100));
    }
    // What was reached is the other user's again: the file they made stays theirs.
    if (written && c.name.startsWith(theirs) && !QFileInfo(c.name).isSymLink()) {
      struct stat st {};
      ASSERT_EQ(stat(Native(c.name).constData(), &st), 0);
      EXPECT_EQ(st.st_uid, kOther);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
  }
  // The link that was followed reached the secret file itself; none other did.
  EXPECT_EQ(ReadBytes(secret), SaveContent(0, 0, 100));
  EXPECT_FALSE(QFile::exists(mine + QStringLiteral("/created.txt")));
  EXPECT_EQ(ReadBytes(shared + QStringLiteral("/target.txt")), kOld);
  EXPECT_EQ(FilesIn(mine), QStringList{"secret.txt"});
}

// The folder is opened once: swapped for a link to another folder half way through a save, it
// still gets the file, and the other folder gets nothing.
TEST(AtomicFileWriterSharing, AFolderSwappedHalfWayStillGetsTheFile) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed new file" : "named new file");
    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString moved = dir.filePath(QStringLiteral("docs-moved"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(docs));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    WriteBytes(docs + QStringLiteral("/settings.ini"), kOld);
    bool swapped = false;
    WriterSeam seam(!unnamedFiles);
    seam->BeforeCall = [&](const char* call) {
      if (!swapped && std::strcmp(call, "fsync") == 0) {
        swapped = rename(Native(docs).constData(), Native(moved).constData()) == 0 &&
                  symlink(Native(elsewhere).constData(), Native(docs).constData()) == 0;
      }
      return 0;
    };
    EXPECT_TRUE(Save(docs + QStringLiteral("/settings.ini"), SaveContent(3, 3, 900)));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(ReadBytes(moved + QStringLiteral("/settings.ini")), SaveContent(3, 3, 900));
    EXPECT_EQ(FilesIn(elsewhere), QStringList{});
    EXPECT_EQ(FilesIn(moved), QStringList{"settings.ini"});
  }
}

// Nothing another user or a killed writer leaves in the folder stops a save, and what is not a
// writer's leftover stays: files that only look like a writer's, or that a running writer holds.
TEST(AtomicFileWriterSharing, NothingInTheFolderStopsASaveAndOnlyLeftoversAreRemoved) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
  for (int n = 0; n < 8; ++n) WriteBytes(dir.filePath(QStringLiteral(".kv527-writing-%1").arg(n)), kOld);
  WriteBytes(path(".kv527-writing-abcdefghij012345"), kOld);  // left by a killed writer
  WriteBytes(path(".kv527-writing-held000000000000"), kOld);  // a running writer's
  WriteBytes(path(".kv527-writing-ABCDEFGHIJ012345"), kOld);  // not a name a writer makes
  const int held = open(Native(path(".kv527-writing-held000000000000")).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  QStringList kept = FilesIn(dir.path());
  kept.removeAll(QStringLiteral(".kv527-writing-abcdefghij012345"));
  if (geteuid() == 0) {
    // The superuser's writer gives the file to its owner before the name; killed then, it leaves
    // a file of another user's that is still its to remove.
    WriteBytes(path(".kv527-writing-given00000000000"), kOld);
    ASSERT_EQ(chown(Native(path(".kv527-writing-given00000000000")).constData(), 65534, 65534), 0);
  }
  for (const bool unnamedFiles : {true, false}) {
    WriterSeam seam(!unnamedFiles);
    EXPECT_TRUE(Save(path("target.txt"), SaveContent(1, 1, 10)));
  }
  kept << QStringLiteral("target.txt");
  kept.sort();
  EXPECT_EQ(FilesIn(dir.path()), kept);
  close(held);
}

// A name's bytes go to the system as they are, valid text or not, and the checks are made on the
// file reached, not on a name made again from text.
TEST(AtomicFileWriterSharing, NamesAreKeptAsTheSystemsBytes) {
  QTemporaryDir dir;
  const QByteArray folder = Native(dir.path()) + '/';
  AtomicFileWriter cafe(AtomicFileWriter::NativeName{folder + "caf\xe9.txt"});
  ASSERT_TRUE(cafe.Open() && cafe.Write(kOld) && cafe.Commit()) << cafe.ErrorString().toStdString();
  struct stat st {};
  EXPECT_EQ(lstat((folder + "caf\xe9.txt").constData(), &st), 0) << "not written under its own bytes";

  // A read-only file whose name is no valid text, reached through a link.
  const QByteArray readOnly = folder + "ro\xe9.txt";
  ASSERT_EQ(rename((folder + "caf\xe9.txt").constData(), readOnly.constData()), 0);
  ASSERT_EQ(chmod(readOnly.constData(), 0444), 0);
  ASSERT_EQ(symlink("ro\xe9.txt", (folder + "ro.txt").constData()), 0);
  AtomicFileWriter file(dir.filePath(QStringLiteral("ro.txt")));
  EXPECT_FALSE(file.Open());
  EXPECT_TRUE(file.RefusedAsReadOnly());
  QString failure;
  EXPECT_FALSE(OpenForWriting(file, &failure));
  EXPECT_EQ(failure, QStringLiteral("Cannot create file \"%1\". Access denied").arg(dir.filePath("ro.txt")));
  int fd = open(readOnly.constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char buffer[64] = {};
  EXPECT_EQ(read(fd, buffer, sizeof buffer), kOld.size());
  EXPECT_EQ(QByteArray(buffer), kOld);
  close(fd);
  // Qt lists no name that is not valid text, so cannot remove it with the folder.
  unlink((folder + "ro.txt").constData());
  unlink(readOnly.constData());
}

// Files of the kernel's own file systems are settings, not documents: refused before any byte.
TEST(AtomicFileWriterSharing, KernelFilesAreRefusedBeforeAnyByte) {
  const QByteArray before = ReadBytes(QStringLiteral("/proc/self/oom_score_adj"));
  for (const QString& name : {QStringLiteral("/proc/self/oom_score_adj"),
                              QStringLiteral("/sys/kernel/new-file"), QStringLiteral("/proc/new-file")}) {
    AtomicFileWriter file(name);
    EXPECT_FALSE(file.Open()) << name.toStdString();
    EXPECT_EQ(file.ErrorString(), QStringLiteral("Not a file on a disk")) << name.toStdString();
    EXPECT_FALSE(file.Write(QByteArray("500\n")));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(ReadBytes(QStringLiteral("/proc/self/oom_score_adj")), before);
}

// The new file takes the old file's access list, none meaning none: a folder's default list does
// not open it to a user the old file kept out.
TEST(AtomicFileWriterSharing, TheNewFileTakesTheOldFilesAccessList) {
  // user::rw- user:65534:r-- group::r-- mask::r-- other::---, as the system stores it.
  const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &tag, 2);
    std::memcpy(bytes.data() + 2, &perm, 2);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
  };
  const uint32_t version = 2;
  const QByteArray list = QByteArray(reinterpret_cast<const char*>(&version), 4) + entry(0x01, 6, ~0u) +
                          entry(0x02, 4, 65534) + entry(0x04, 4, ~0u) + entry(0x10, 4, ~0u) +
                          entry(0x20, 0, ~0u);
  QTemporaryDir dir;
  const QString withList = dir.filePath(QStringLiteral("with-list.txt"));
  const QString without = dir.filePath(QStringLiteral("without.txt"));
  WriteBytes(withList, kOld);
  WriteBytes(without, kOld);
  ASSERT_EQ(chmod(Native(without).constData(), 0600), 0);
  if (setxattr(Native(withList).constData(), "system.posix_acl_access", list.constData(),
               static_cast<size_t>(list.size()), 0) != 0)
    GTEST_SKIP() << "no access lists here: " << strerror(errno);
  // Everything made in the folder from now on would be readable by user 65534.
  if (setxattr(Native(dir.path()).constData(), "system.posix_acl_default", list.constData(),
               static_cast<size_t>(list.size()), 0) != 0)
    GTEST_SKIP() << "no default access lists here: " << strerror(errno);
  for (const bool unnamedFiles : {true, false}) {
    WriterSeam seam(!unnamedFiles);
    ASSERT_TRUE(Save(withList, SaveContent(1, 1, 50)));
    ASSERT_TRUE(Save(without, SaveContent(1, 1, 50)));
    char got[256];
    const ssize_t size = getxattr(Native(withList).constData(), "system.posix_acl_access", got, sizeof got);
    ASSERT_GT(size, 0);
    EXPECT_EQ(QByteArray(got, static_cast<int>(size)), list);
    EXPECT_LT(getxattr(Native(without).constData(), "system.posix_acl_access", got, sizeof got), 0);
    EXPECT_EQ(errno, ENODATA);
    struct stat st {};
    ASSERT_EQ(stat(Native(without).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

}  // namespace
