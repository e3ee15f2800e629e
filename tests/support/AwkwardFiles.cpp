/*
 * Test helpers that put the process or the file system into states where file code fails or waits.
 * Each is a scope object: the constructor changes a resource limit, a folder's flag or mode,
 * creates a FIFO or mounts an image, and remembers what it changed. The destructor undoes only
 * those changes. FolderTakingNoNewFiles checks its effect with a real probe file. NamedPipe runs a
 * watcher thread that shares a mutex-guarded flag with its destructor. LoopMountedFileSystem runs
 * mkfs and mount through QProcess and keeps the first tool's error as its reason.
 */
#include "AwkwardFiles.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // The old SIGXFSZ action is saved so the destructor can restore it; with SIG_IGN, a write past
  // the limit returns an error instead of the signal ending the process.
  sigaction(SIGXFSZ, &ignore, &oldAction_);
  getrlimit(RLIMIT_FSIZE, &old_);
  // Only the soft limit is lowered; the hard limit is copied unchanged, and setrlimit refuses a
  // soft limit above the hard one.
  rlimit limited = old_;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  // The limit is restored before the signal action, so the default SIGXFSZ action never meets the
  // lowered limit.
  setrlimit(RLIMIT_FSIZE, &old_);
  sigaction(SIGXFSZ, &oldAction_, nullptr);
}

namespace {
// Sets or clears the folder's immutable flag; false when the system refuses.
bool SetImmutable(const QByteArray& path, bool on) {
  // The flag ioctls work on a descriptor, so the folder must be opened first; O_DIRECTORY makes
  // open fail on anything that is not a directory.
  const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Read, modify, write: the folder's other attribute flags are kept, and only FS_IMMUTABLE_FL
    // changes.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

bool TakesNewFiles(const QString& folder) {
  const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
  // O_EXCL with O_CREAT asks for a new directory entry, which is what the restriction blocks; on
  // success the probe is removed at once, so the folder is left as it was.
  const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.constData());
  return true;
}
}  // namespace

FolderTakingNoNewFiles::FolderTakingNoNewFiles(const QString& folder) : folder_(folder) {
  const QByteArray path = QFile::encodeName(folder);
  // Permission bits do not stop the superuser, so for root only the immutable flag keeps new
  // entries out.
  if (geteuid() == 0) {
    immutable_ = SetImmutable(path, true);
    if (!immutable_)
      reason_ = QStringLiteral("the immutable flag: ") + QString::fromLocal8Bit(strerror(errno));
  } else {
    struct stat st {};
    stat(path.constData(), &st);
    // All 07777 bits are kept, so the destructor also restores set-id and sticky bits.
    mode_ = st.st_mode & 07777;
    // 0555 keeps read and search, so existing files can still be opened and written.
    chmodded_ = chmod(path.constData(), 0555) == 0;
    if (!chmodded_) reason_ = QStringLiteral("chmod: ") + QString::fromLocal8Bit(strerror(errno));
  }
  // Active only when a change was made and a real create then fails.
  active_ = (immutable_ || chmodded_) && !TakesNewFiles(folder);
  if ((immutable_ || chmodded_) && !active_) reason_ = QStringLiteral("the folder still takes new files");
}

FolderTakingNoNewFiles::~FolderTakingNoNewFiles() {
  const QByteArray path = QFile::encodeName(folder_);
  if (immutable_) SetImmutable(path, false);
  if (chmodded_) chmod(path.constData(), mode_);
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

NamedPipe::NamedPipe(const QString& path, std::chrono::seconds patience) : path_(path) {
  const QByteArray name = QFile::encodeName(path);
  // mkfifo fails if the path already exists; then no thread starts and the destructor leaves the
  // path alone.
  made_ = mkfifo(name.constData(), 0644) == 0;
  if (!made_) return;
  watch_ = std::thread([this, name, patience] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (done_.wait_for(lock, patience, [this] { return ending_; })) return;
    // Waited long enough: a reader may be stuck in open(), now or later. A writer that comes and
    // goes lets it through to an empty read.
    do {
      // A non-blocking write-only open of a FIFO succeeds only while a reader has it open, so this
      // succeeds only for a waiting reader; closing without writing gives that reader end of file.
      const int fd = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        unblocked_ = true;
        close(fd);
      }
    } while (!done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return ending_; }));
  });
}

NamedPipe::~NamedPipe() {
  if (!made_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // ending_ is set under the mutex, so the watcher cannot check the predicate and then miss the
    // notification.
    ending_ = true;
  }
  done_.notify_all();
  watch_.join();
  unlink(QFile::encodeName(path_).constData());
}

bool NamedPipe::Unblocked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unblocked_;
}

namespace {
// Runs a system tool; its error output when it fails.
bool RunTool(const QString& program, const QStringList& arguments, QString* failure) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  // Counted as failure: a tool that cannot start, runs past 60 seconds, crashes or exits non-zero.
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    *failure = program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll()).trimmed() +
               tool.errorString();
    return false;
  }
  return true;
}
}  // namespace

LoopMountedFileSystem::LoopMountedFileSystem(const QString& type, int kibibytes) {
  if (geteuid() != 0) {
    reason_ = QStringLiteral("mounting needs the superuser");
    return;
  }
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/kv527-fs-XXXXXX";
  if (!mkdtemp(pattern)) {
    reason_ = QString::fromLocal8Bit(strerror(errno));
    return;
  }
  folder_ = QString::fromLocal8Bit(pattern);
  const QString image = folder_ + QStringLiteral("/image");
  QDir(folder_).mkdir(QStringLiteral("mnt"));
  QFile file(image);
  // The empty file is extended to kibibytes × 1024 bytes, for example 1024 → 1048576; the qint64
  // cast keeps the product from overflowing int.
  if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(kibibytes) * 1024)) {
    reason_ = file.errorString();
    return;
  }
  file.close();
  QString mkfs = QStringLiteral("/sbin/mkfs.") + type;
  if (!QFile::exists(mkfs)) mkfs = QStringLiteral("mkfs.") + type;
  // mount runs only if mkfs succeeded, so reason_ holds the message of whichever step failed
  // first.
  mounted_ = RunTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}, &reason_) &&
             RunTool(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, Path()},
                     &reason_);
}

LoopMountedFileSystem::~LoopMountedFileSystem() {
  QString ignored;
  if (mounted_) RunTool(QStringLiteral("umount"), {Path()}, &ignored);
  // Removes the image and the mount point; folder_ is set only after mkdtemp succeeded.
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

QString LoopMountedFileSystem::Path(const QString& name) const {
  const QString mount = folder_ + QStringLiteral("/mnt");
  return name.isEmpty() ? mount : mount + QLatin1Char('/') + name;
}

void LoopMountedFileSystem::Fill(const QString& name) const {
  const int fd =
      open(QFile::encodeName(Path(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const QByteArray zeros(4096, '\0');
  // Whole 4096-byte blocks go in until a write returns 0 or -1, typically ENOSPC; the single-byte
  // loop below then takes any space smaller than a block.
  while (write(fd, zeros.constData(), zeros.size()) > 0) {
  }
  // A last block may still take fewer bytes.
  while (write(fd, zeros.constData(), 1) > 0) {
  }
  // fsync pushes the written data to the file system before the file is closed.
  fsync(fd);
  close(fd);
}
