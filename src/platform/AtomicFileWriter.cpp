#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "SystemServices.h"

namespace {
// The failure of a name that stands for something other than a file.
constexpr int kNotRegularFile = -1;

// New files that must have a name while they are written are called `.kv527-writing-<n>`, a short
// name whatever the target's length; a few of them let writers in several programs work in one
// folder at once.
constexpr int kNamedSlots = 8;
const char kNamePrefix[] = "/.kv527-writing-";

// What the system calls say when a folder takes no new files from us.
bool NoNewFilesHere(int error) { return error == EACCES || error == EPERM; }

int SystemFallocate(int fd, int mode, off_t offset, off_t length) {
  return ::fallocate(fd, mode, offset, length);
}

int SystemOpenUnnamed(const char* folder, int flags, mode_t mode) {
  return ::open(folder, O_TMPFILE | flags, mode);
}

// The file that opening `name` reaches, found as the system finds it: the target of each symbolic
// link is read against the real folder that holds the link, not against the name as written
// (`a/b -> ../x` in a linked folder `a` leads out of the folder `a` links to). The result is an
// absolute path whose folder holds no links; 0 or the system's error.
int FollowLinks(const QByteArray& name, QByteArray* resolved) {
  QByteArray path = name;
  for (int depth = 0; depth <= 40; ++depth) {
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    char real[PATH_MAX];
    if (::realpath(folder.constData(), real) == nullptr) return errno;
    QByteArray at(real);
    if (!at.endsWith('/')) at += '/';
    const QByteArray full = at + path.mid(slash + 1);
    struct stat st {};
    if (::lstat(full.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *resolved = full;
      return 0;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(full.constData(), target, sizeof target);
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= sizeof target) return ENAMETOOLONG;
    const QByteArray link(target, static_cast<int>(length));
    path = link.startsWith('/') ? link : at + link;
  }
  return ELOOP;
}

// The permissions a file created now would get: 0666 without the process's file mode mask. The
// mask is read from the system's status of this process, where it does not change it.
mode_t NewFileMode() {
  mode_t mask = 022;
  bool known = false;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (!known && std::fgets(line, sizeof line, status))
      known = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(status);
    if (known) mask = static_cast<mode_t>(value);
  }
  if (!known) {
    mask = ::umask(022);
    ::umask(mask);
  }
  return 0666 & ~mask;
}

QByteArray SlotName(const QByteArray& folder, int slot) {
  return folder + kNamePrefix + QByteArray::number(slot);
}

// Removes a new file that a killed writer left under `name`: it is ours, a plain file, and no
// writer holds its lock (the writer that made it would).
bool RemoveIfLeftBehind(const QByteArray& name) {
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // The name must still be this file: its writer may have renamed it meanwhile.
  struct stat now {};
  left = left && ::lstat(name.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  left = left && ::unlink(name.constData()) == 0;
  ::close(fd);
  return left;
}

// The file behind `fd` still has the name `name`.
bool StillNamed(int fd, const QByteArray& name) {
  struct stat mine {};
  struct stat named {};
  return ::fstat(fd, &mine) == 0 && mine.st_nlink > 0 && ::lstat(name.constData(), &named) == 0 &&
         named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool Retry(int result) { return result != 0 && errno == EINTR; }

// Gives a new file the first free name of the writer's own in `folder` (never `target`'s): `make`
// makes it under the name it is given and returns 0 or the system's error. A name that a killed
// writer left is cleared and tried again.
template <typename Make>
int TakeSlot(const QByteArray& folder, const QByteArray& target, QByteArray* taken, Make make) {
  for (int slot = 0, tries = 0; slot < kNamedSlots && tries < 2 * kNamedSlots; ++tries) {
    const QByteArray name = SlotName(folder, slot);
    const int error = name == target ? EEXIST : make(name);
    if (error == 0) {
      *taken = name;
      return 0;
    }
    if (error != EEXIST) return error;
    if (name == target || !RemoveIfLeftBehind(name)) ++slot;
  }
  return EEXIST;
}
}  // namespace

QString WriteFailureMessage(const QString& fileName, const QString& reason) {
  return QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason);
}

AtomicFileWriter::FileSystemCalls& AtomicFileWriter::SystemCalls() {
  static FileSystemCalls calls{SystemFallocate, SystemOpenUnnamed};
  return calls;
}

AtomicFileWriter::AtomicFileWriter(QString fileName) : fileName_(std::move(fileName)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

QString AtomicFileWriter::ErrorString() const {
  if (error_ == kNotRegularFile) return QStringLiteral("Not a regular file");
  return qt_error_string(error_);
}

QString AtomicFileWriter::WriteFailureMessage() const {
  return ::WriteFailureMessage(fileName_, ErrorString());
}

bool AtomicFileWriter::Open() {
  Discard();
  error_ = 0;
  inPlace_ = false;
  if (const int error = FollowLinks(QFile::encodeName(fileName_), &target_)) return Fail(error);
  folder_ = target_.left(target_.lastIndexOf('/'));
  struct stat old {};
  existed_ = ::lstat(target_.constData(), &old) == 0;
  if (existed_) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    // A device or a pipe is no file to replace, and writing into one may wait for ever.
    if (!S_ISREG(old.st_mode)) return Fail(kNotRegularFile);
    if (IsReadOnlyFile(QFile::decodeName(target_))) return Fail(EACCES);
    oldOwner_ = old.st_uid;
    oldGroup_ = old.st_gid;
    newMode_ = old.st_mode & 07777;
  } else {
    newMode_ = NewFileMode();
  }
  if (OpenNew()) return opened_ = true;
  if (!existed_ || !NoNewFilesHere(error_)) return false;

  error_ = 0;
  // O_NONBLOCK: should a pipe have taken the file's place meanwhile, the open must not wait.
  const int fd = ::open(target_.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(errno);
  struct stat now {};
  if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
    ::close(fd);
    return Fail(kNotRegularFile);
  }
  fd_ = fd;
  inPlace_ = true;
  return opened_ = true;
}

// The new file is made private (0600) and locked: nobody else reads what it holds until it is
// complete, and a later writer can tell it from one that a killed writer left behind.
bool AtomicFileWriter::OpenNew() {
  // An unnamed file needs /proc to be given its name later.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = SystemCalls().OpenUnnamed(folder_.constData(), O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_ = fd;
      unnamed_ = true;
      return true;
    }
    // Anything but a file system without unnamed files is what a named file would meet too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
  }
  int fd = -1;
  const int error = TakeSlot(folder_, target_, &temporary_, [&fd](const QByteArray& name) {
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    // Another writer may have taken our new file for a left one before we held its lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, name)) return 0;
    ::close(std::exchange(fd, -1));
    return EEXIST;
  });
  if (error != 0) return Fail(error);
  fd_ = fd;
  return true;
}

// Gives the unnamed file a name of its own in the target's folder; the target itself when there
// is none yet.
bool AtomicFileWriter::NameNewFile() {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
  if (!existed_ &&
      ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target_.constData(), AT_SYMLINK_FOLLOW) == 0) {
    unnamed_ = false;
    return true;
  }
  const int error = TakeSlot(folder_, target_, &temporary_, [&self](const QByteArray& name) {
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                    : errno;
  });
  if (error != 0) return Fail(error);
  unnamed_ = false;
  return true;
}

bool AtomicFileWriter::WriteAll(int fd, const char* data, qint64 size, qint64 offset) {
  while (size > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, data, static_cast<size_t>(size))
                                 : ::pwrite(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(ENOSPC);
    data += n;
    size -= n;
    if (offset >= 0) offset += n;
  }
  return true;
}

bool AtomicFileWriter::Write(const char* data, qint64 size) {
  if (!opened_ || error_ != 0) return false;
  if (size <= 0) return true;
  if (inPlace_) {
    held_.append(data, static_cast<int>(size));
    return true;
  }
  return WriteAll(fd_, data, size, -1);
}

bool AtomicFileWriter::Commit() {
  if (!opened_) return false;
  bool done = error_ == 0;
  if (done && inPlace_) {
    done = CommitInPlace();
  } else if (done) {
    // Delayed allocation and network file systems report some failures only here.
    if (::fsync(fd_) != 0) done = Fail(errno);
    if (done) {
      // The replaced file's owner and group, where the system lets us give them (the superuser
      // can, a member of the group can give the group), then its permissions, which a change of
      // owner may have cut. A file system that keeps neither keeps its own.
      if (existed_ && ::fchown(fd_, oldOwner_, oldGroup_) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), oldGroup_);
      (void)::fchmod(fd_, newMode_);
      if (unnamed_) done = NameNewFile();
    }
    if (done && !temporary_.isEmpty()) {
      if (::rename(temporary_.constData(), target_.constData()) != 0)
        done = Fail(errno);
      else
        temporary_.clear();
    }
    // Everything is on the disk by now; the file is closed only after the rename, holding its
    // lock until it has the target's name.
    if (done) {
      ::close(std::exchange(fd_, -1));
      for (int slot = 0; slot < kNamedSlots; ++slot) {
        const QByteArray name = SlotName(folder_, slot);
        if (name != target_) RemoveIfLeftBehind(name);
      }
    }
  }
  Discard();
  return done;
}

bool AtomicFileWriter::CommitInPlace() {
  struct stat old {};
  if (::fstat(fd_, &old) != 0) return Fail(errno);
  const off_t size = static_cast<off_t>(held_.size());
  if (size > old.st_size) {
    // The room the longer file needs is taken before any old byte is overwritten: a full disk or
    // a size limit ends the write here with the old file whole. Where the file system cannot
    // reserve room, the bytes beyond the old end are written and synced first, which takes it.
    int result;
    do {
      result = SystemCalls().Fallocate(fd_, 0, 0, size);
    } while (Retry(result));
    bool roomTaken = result == 0;
    if (!roomTaken && (errno == EOPNOTSUPP || errno == ENOSYS)) {
      roomTaken = WriteAll(fd_, held_.constData() + old.st_size, size - old.st_size, old.st_size);
      if (roomTaken && ::fsync(fd_) != 0) roomTaken = Fail(errno);
    } else if (!roomTaken) {
      Fail(errno);
    }
    if (!roomTaken) {
      while (Retry(::ftruncate(fd_, old.st_size))) {
      }
      return false;
    }
  }
  if (!WriteAll(fd_, held_.constData(), held_.size(), 0)) return false;
  if (size < old.st_size && ::ftruncate(fd_, size) != 0) return Fail(errno);
  if (::fsync(fd_) != 0) return Fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Fail(errno);
  return true;
}

void AtomicFileWriter::Discard() {
  if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  temporary_.clear();
  held_.clear();
  opened_ = false;
  unnamed_ = false;
}
