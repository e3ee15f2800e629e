#include "AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>

namespace {
// Failures the system has no number for.
constexpr int kNotRegularFile = -1;
constexpr int kForeignLink = -2;
constexpr int kForeignFile = -3;
constexpr int kKernelFile = -4;
constexpr int kReadOnlyFile = -5;
constexpr int kReplacedMeanwhile = -6;

// The names of new files while they are written.
const char kNamePrefix[] = ".kv527-writing-";
constexpr int kPrefixLength = sizeof kNamePrefix - 1;
constexpr int kRandomLength = 16;
const char kNameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameLetterCount = sizeof kNameLetters - 1;

const char kAccessList[] = "system.posix_acl_access";

// How long an in-place write waits for another writer of the same file.
constexpr auto kInPlaceLockPatience = std::chrono::seconds(30);

// What the system calls say when a folder takes no new files from us.
bool NoNewFilesHere(int error) { return error == EACCES || error == EPERM; }
// What they say where a file system keeps no owners, modes or access lists.
bool NotKeptHere(int error) { return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS; }

int SystemFallocate(int fd, int mode, off_t offset, off_t length) {
  return ::fallocate(fd, mode, offset, length);
}

int SystemOpenUnnamed(int folder, int flags, mode_t mode) {
  return ::openat(folder, ".", O_TMPFILE | flags, mode);
}

// The failure the tests ask of the call `name`, or 0.
int Injected(const char* name) {
  const auto& before = AtomicFileWriter::SystemCalls().BeforeCall;
  return before ? before(name) : 0;
}

// Makes one system call through the seam: a failure the tests ask for instead, and the call
// again when a signal interrupted it.
template <typename Run>
auto Call(const char* name, Run run) -> decltype(run()) {
  if (const int error = Injected(name)) {
    errno = error;
    return -1;
  }
  decltype(run()) result;
  do {
    result = run();
  } while (result < 0 && errno == EINTR);
  return result;
}

// Closes `fd` once, whatever happens (a close is never tried again), with the close's report: a
// network file system may tell of a failed write only here.
int Close(int fd) {
  const int injected = Injected("close");
  const int result = ::close(fd);
  if (injected != 0) {
    errno = injected;
    return -1;
  }
  return result != 0 && errno != EINTR ? -1 : 0;
}

// A file descriptor closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

Descriptor OpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
  return Descriptor(Call("openat", [&] { return ::openat(folder, name, flags | O_CLOEXEC, mode); }));
}

bool StatOf(int fd, struct stat* st) {
  return Call("fstat", [&] { return ::fstat(fd, st); }) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder everybody may put files in, where only their owner may take them away (/tmp): the
// system guards its users there from each other's links and files.
bool SharedFolder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// Whether the system lets a plain open follow a link, or write a file, owned by `owner` in
// `folder`: outside shared folders always; in one, only ours or the folder owner's.
bool OwnerTrusted(uid_t owner, const struct stat& folder) {
  return !SharedFolder(folder) || owner == ::geteuid() || owner == folder.st_uid;
}

// The file systems whose files are the kernel's settings and reports, not data on a disk.
// 0, or kKernelFile for a folder on one of them, or the error that kept us from telling.
int CheckDiskFileSystem(int fd) {
  struct statfs fs {};
  if (Call("fstatfs", [&] { return ::fstatfs(fd, &fs); }) != 0) return errno;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case 0x62656570:  // configfs
      return kKernelFile;
    default:
      return 0;
  }
}

// The parts of a name between its slashes; a name that ends in a slash ends in an empty part.
void PrependParts(const QByteArray& name, std::deque<QByteArray>* parts) {
  const QList<QByteArray> split = name.split('/');
  for (auto part = split.crbegin(); part != split.crend(); ++part) parts->push_front(*part);
}

// The result of resolving a name: the folder that holds the file, the file's name in it, and
// the file itself (opened as a path only) when there is one.
struct Resolved {
  Descriptor folder;
  QByteArray leaf;
  Descriptor file;
  struct stat fileStat {};
  struct stat folderStat {};
};

// Walks `name` from the working folder (or the root) part by part, as the system does for a plain
// open, reading each link against the folder that holds it and keeping the shared folders' rules
// for links; each folder is opened on the way, so none can be swapped for another afterwards.
// 0 or the error.
int Resolve(const QByteArray& name, Resolved* out) {
  if (name.isEmpty()) return ENOENT;
  Descriptor folder = OpenAt(AT_FDCWD, name.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY);
  if (!folder) return errno;
  std::deque<QByteArray> parts;
  PrependParts(name, &parts);
  int links = 0;
  while (!parts.empty()) {
    const QByteArray part = parts.front();
    parts.pop_front();
    const bool last = parts.empty();
    if (part.isEmpty() || part == ".") {
      if (last) return EISDIR;
      continue;
    }
    if (part == "..") {
      if (last) return EISDIR;
      folder = OpenAt(folder.Get(), "..", O_PATH | O_DIRECTORY);
      if (!folder) return errno;
      continue;
    }
    Descriptor at = OpenAt(folder.Get(), part.constData(), O_PATH | O_NOFOLLOW);
    if (!at) {
      if (errno == ENOENT && last) {
        if (!StatOf(folder.Get(), &out->folderStat)) return errno;
        out->folder = std::move(folder);
        out->leaf = part;
        return 0;
      }
      return errno;
    }
    struct stat st {};
    if (!StatOf(at.Get(), &st)) return errno;
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) return ELOOP;
      struct stat holder {};
      if (!StatOf(folder.Get(), &holder)) return errno;
      if (!OwnerTrusted(st.st_uid, holder)) return kForeignLink;
      char target[PATH_MAX];
      const ssize_t length =
          Call("readlinkat", [&] { return ::readlinkat(at.Get(), "", target, sizeof target); });
      if (length < 0) return errno;
      if (length == 0) return ENOENT;
      if (static_cast<size_t>(length) >= sizeof target) return ENAMETOOLONG;
      const QByteArray link(target, static_cast<int>(length));
      PrependParts(link, &parts);
      if (link.startsWith('/')) {
        folder = OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
        if (!folder) return errno;
      }
      continue;
    }
    if (last) {
      if (!StatOf(folder.Get(), &out->folderStat)) return errno;
      out->folder = std::move(folder);
      out->leaf = part;
      out->file = std::move(at);
      out->fileStat = st;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    folder = std::move(at);
  }
  return ENOENT;
}

// Whether a file found at the target's name may be replaced by a save.
int CheckReplaceable(const struct stat& file, const struct stat& folder) {
  if (S_ISDIR(file.st_mode)) return EISDIR;
  // A device or a pipe is no file to replace, and writing into one may wait for ever.
  if (!S_ISREG(file.st_mode)) return kNotRegularFile;
  if (!OwnerTrusted(file.st_uid, folder)) return kForeignFile;
  if ((file.st_mode & 0222) == 0) return kReadOnlyFile;
  return 0;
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

// A name for a new file that nobody can guess.
QByteArray RandomName() {
  unsigned char random[kRandomLength];
  size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) got += static_cast<size_t>(n);
  }
  if (got < sizeof random) {
    // No random source: the clock, the process and a count still make names that differ.
    static unsigned counter = 0;
    unsigned long long seed =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
    for (unsigned char& byte : random) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  QByteArray name(kNamePrefix);
  for (const unsigned char byte : random) name += kNameLetters[byte % kNameLetterCount];
  return name;
}

bool IsWritersName(const char* name) {
  if (std::strncmp(name, kNamePrefix, kPrefixLength) != 0) return false;
  const char* rest = name + kPrefixLength;
  if (std::strlen(rest) != kRandomLength) return false;
  return std::all_of(rest, rest + kRandomLength,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Whether the file behind `fd` still has the name `name` in `folder`: 1, 0, or -1 when that
// could not be told.
int StillNamed(int fd, int folder, const char* name) {
  struct stat mine {};
  struct stat named {};
  if (!StatOf(fd, &mine)) return -1;
  if (Call("fstatat", [&] { return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW); }) != 0)
    return errno == ENOENT ? 0 : -1;
  return mine.st_nlink > 0 && SameFile(mine, named) ? 1 : 0;
}

// Removes from `folder` what a killed writer left: new files under a writer's name, plain files
// with no other name, no longer locked by the writer that made them, and ours (the superuser's
// writers give files away to their owners before they take their names).
void RemoveLeftovers(int folder) {
  Descriptor listing = OpenAt(folder, ".", O_RDONLY | O_DIRECTORY);
  if (!listing) return;
  DIR* dir = ::fdopendir(listing.Get());
  if (dir == nullptr) return;
  listing.Release();
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsWritersName(entry->d_name)) continue;
    const Descriptor fd = OpenAt(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (!fd || !StatOf(fd.Get(), &st) || !S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    if (st.st_uid != me && me != 0) continue;
    if (Call("flock", [&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0) continue;
    if (StillNamed(fd.Get(), folder, entry->d_name) != 1) continue;
    Call("unlinkat", [&] { return ::unlinkat(folder, entry->d_name, 0); });
  }
  ::closedir(dir);
}

}  // namespace

QString WriteFailureMessage(const QString& fileName, const QString& reason) {
  return QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason);
}

AtomicFileWriter::FileSystemCalls& AtomicFileWriter::SystemCalls() {
  static FileSystemCalls calls{SystemFallocate, SystemOpenUnnamed, {}};
  return calls;
}

AtomicFileWriter::AtomicFileWriter(QString fileName)
    : fileName_(std::move(fileName)), name_(QFile::encodeName(fileName_)) {}

AtomicFileWriter::AtomicFileWriter(NativeName name)
    : fileName_(QFile::decodeName(name.bytes)), name_(std::move(name.bytes)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

QString AtomicFileWriter::ErrorString() const {
  switch (error_) {
    case kNotRegularFile:
      return QStringLiteral("Not a regular file");
    case kForeignLink:
      return QStringLiteral("Not followed: a link of another user in a shared folder");
    case kForeignFile:
      return QStringLiteral("Not replaced: a file of another user in a shared folder");
    case kKernelFile:
      return QStringLiteral("Not a file on a disk");
    case kReadOnlyFile:
      return qt_error_string(EACCES);
    default:
      return qt_error_string(error_);
  }
}

QString AtomicFileWriter::WriteFailureMessage() const {
  return ::WriteFailureMessage(fileName_, ErrorString());
}

bool AtomicFileWriter::RefusedAsReadOnly() const { return error_ == kReadOnlyFile; }

bool AtomicFileWriter::Open() {
  Discard();
  error_ = 0;
  inPlace_ = false;
  readable_ = false;
  acl_.clear();
  // Another writer may give the name a new file between the look and the open: the name is then
  // looked up again.
  int found = kReplacedMeanwhile;
  int oldFd = -1;  // set only when the file is found
  for (int tries = 0; tries < 100 && found == kReplacedMeanwhile; ++tries) found = FindTarget(&oldFd);
  Descriptor old(oldFd);
  if (found != 0) return Fail(found == kReplacedMeanwhile ? EAGAIN : found);
  if (existed_) {
    if (!ReadAccessList(old.Get())) return false;
  } else {
    newMode_ = NewFileMode();
  }
  if (OpenNew()) return opened_ = true;
  if (!existed_ || !NoNewFilesHere(error_)) return false;

  error_ = 0;
  fd_ = old.Release();
  inPlace_ = true;
  return opened_ = true;
}

// Resolves the name and opens the file found there, if any; 0, the error, or kReplacedMeanwhile.
int AtomicFileWriter::FindTarget(int* oldFd) {
  Resolved found;
  if (const int error = Resolve(name_, &found)) return error;
  if (const int error = CheckDiskFileSystem(found.folder.Get())) return error;
  if (folder_ >= 0) ::close(folder_);
  folder_ = found.folder.Release();
  leaf_ = found.leaf;
  existed_ = static_cast<bool>(found.file);
  if (!existed_) return 0;
  if (const int refused = CheckReplaceable(found.fileStat, found.folderStat)) return refused;
  // The old file is opened for writing: whether we may write it is asked of the file itself.
  // O_NONBLOCK: should a pipe have taken the file's place meanwhile, the open must not wait.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  Descriptor old = OpenAt(folder_, leaf_.constData(), O_RDWR | flags);
  readable_ = static_cast<bool>(old);
  if (!old && errno == EACCES) old = OpenAt(folder_, leaf_.constData(), O_WRONLY | flags);
  if (!old) {
    if (errno == ENOENT || errno == ELOOP) return kReplacedMeanwhile;
    return NoNewFilesHere(errno) ? kReadOnlyFile : errno;
  }
  struct stat now {};
  if (!StatOf(old.Get(), &now)) return errno;
  *oldFd = old.Release();
  if (!SameFile(now, found.fileStat)) return kReplacedMeanwhile;
  oldOwner_ = now.st_uid;
  oldGroup_ = now.st_gid;
  newMode_ = now.st_mode & 07777;
  return 0;
}

// Keeps the old file's access list for the new one; a file system that keeps none has none.
bool AtomicFileWriter::ReadAccessList(int fd) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = Call("fgetxattr", [&] { return ::fgetxattr(fd, kAccessList, nullptr, 0); });
    if (size < 0) return errno == ENODATA || NotKeptHere(errno) || Fail(errno);
    acl_.resize(static_cast<int>(size));
    const ssize_t got = Call(
        "fgetxattr", [&] { return ::fgetxattr(fd, kAccessList, acl_.data(), static_cast<size_t>(size)); });
    if (got >= 0) {
      acl_.resize(static_cast<int>(got));
      return true;
    }
    // The list changed size between the two questions.
    if (errno != ERANGE) return Fail(errno);
  }
  return Fail(ERANGE);
}

// The new file is made private (0600) and locked: nobody else reads what it holds until it is
// complete, and a later writer can tell it from one that a killed writer left behind.
bool AtomicFileWriter::OpenNew() {
  // An unnamed file needs /proc to be given its name later.
  if (::access("/proc/self/fd", X_OK) == 0) {
    Descriptor fd(
        Call("open", [&] { return SystemCalls().OpenUnnamed(folder_, O_WRONLY | O_CLOEXEC, 0600); }));
    if (fd) {
      if (Call("flock", [&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0) return Fail(errno);
      fd_ = fd.Release();
      unnamed_ = true;
      return true;
    }
    // Anything but a file system without unnamed files is what a named file would meet too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
  }
  for (int tries = 0; tries < 100; ++tries) {
    const QByteArray name = RandomName();
    Descriptor fd = OpenAt(folder_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!fd) {
      if (errno == EEXIST) continue;
      return Fail(errno);
    }
    // Between its making and its lock the file is open to a writer cleaning up, which may have
    // taken it for a left one: then it no longer has the name, and another is tried.
    if (Call("flock", [&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0) {
      if (errno == EWOULDBLOCK) continue;
      const int error = errno;
      ::unlinkat(folder_, name.constData(), 0);
      return Fail(error);
    }
    const int named = StillNamed(fd.Get(), folder_, name.constData());
    if (named == 1) {
      fd_ = fd.Release();
      temporary_ = name;
      return true;
    }
    if (named < 0) {
      // Locked and made by us: the name, if it still is, is ours to remove.
      const int error = errno;
      ::unlinkat(folder_, name.constData(), 0);
      return Fail(error);
    }
  }
  return Fail(EEXIST);
}

// The replaced file's access list, owner and group, where the system lets us give them (the
// superuser can, a member of the group can give the group), then its permissions, which a change
// of owner may have cut. Only a file system that keeps none of them, or a system that does not let
// us, is no failure.
bool AtomicFileWriter::GiveOldAttributes() {
  struct stat now {};
  if (!StatOf(fd_, &now)) return Fail(errno);
  if (now.st_uid != oldOwner_ || now.st_gid != oldGroup_) {
    if (Call("fchown", [&] { return ::fchown(fd_, oldOwner_, oldGroup_); }) != 0) {
      if (errno == EPERM || errno == EINVAL) {
        if (now.st_gid != oldGroup_ &&
            Call("fchown", [&] { return ::fchown(fd_, static_cast<uid_t>(-1), oldGroup_); }) != 0 &&
            errno != EPERM && errno != EINVAL && !NotKeptHere(errno))
          return Fail(errno);
      } else if (!NotKeptHere(errno)) {
        return Fail(errno);
      }
    }
  }
  // None means none: what the folder's default list gave the new file goes.
  const int set = acl_.isEmpty() ? Call("fremovexattr", [&] { return ::fremovexattr(fd_, kAccessList); })
                                 : Call("fsetxattr", [&] {
                                     return ::fsetxattr(fd_, kAccessList, acl_.constData(),
                                                        static_cast<size_t>(acl_.size()), 0);
                                   });
  if (set != 0 && !(acl_.isEmpty() && (errno == ENODATA || NotKeptHere(errno)))) return Fail(errno);
  return GiveMode();
}

// The permissions the file takes with its name, where the file system keeps them and lets us.
bool AtomicFileWriter::GiveMode() {
  if (Call("fchmod", [&] { return ::fchmod(fd_, newMode_); }) != 0 && errno != EPERM && !NotKeptHere(errno))
    return Fail(errno);
  return true;
}

// Closes the file, taking the close's report, while a second descriptor of the same open file
// keeps its lock (and an unnamed file's way to a name) and stays for what comes after.
bool AtomicFileWriter::CloseKeepingLock() {
  Descriptor keeper(Call("fcntl", [&] { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }));
  if (!keeper) return Fail(errno);
  if (Close(std::exchange(fd_, keeper.Release())) != 0) return Fail(errno);
  return true;
}

// Gives the new file its name: the target's straight away when there is none yet, otherwise one
// of the writer's own, which the rename then moves to the target's.
bool AtomicFileWriter::NameNewFile() {
  if (!unnamed_) return true;
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
  const auto link = [&](const QByteArray& name) {
    return Call("linkat", [&] {
      return ::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW);
    });
  };
  if (!existed_) {
    if (link(leaf_) == 0) {
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
    // Another writer made the file meanwhile: it is replaced on the same terms as one found.
    Descriptor there = OpenAt(folder_, leaf_.constData(), O_PATH | O_NOFOLLOW);
    struct stat file {};
    struct stat folder {};
    if (!there || !StatOf(there.Get(), &file) || !StatOf(folder_, &folder)) return Fail(errno);
    if (const int refused = CheckReplaceable(file, folder)) return Fail(refused);
  }
  for (int tries = 0; tries < 100; ++tries) {
    const QByteArray name = RandomName();
    if (link(name) == 0) {
      temporary_ = name;
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool AtomicFileWriter::WriteAll(int fd, const char* data, qint64 size, qint64 offset, qint64* written) {
  if (written) *written = 0;
  while (size > 0) {
    const ssize_t n = Call(offset < 0 ? "write" : "pwrite", [&] {
      return offset < 0 ? ::write(fd, data, static_cast<size_t>(size))
                        : ::pwrite(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
    });
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(ENOSPC);
    data += n;
    size -= n;
    if (written) *written += n;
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
  bool done = error_ == 0 && (inPlace_ ? CommitInPlace() : CommitNew());
  if (done) RemoveLeftovers(folder_);
  Discard();
  return done;
}

bool AtomicFileWriter::CommitNew() {
  // Delayed allocation and network file systems report some failures only here.
  if (Call("fsync", [&] { return ::fsync(fd_); }) != 0) return Fail(errno);
  if (!(existed_ ? GiveOldAttributes() : GiveMode())) return false;
  // The file is closed, and the close's report taken, before it has the target's name.
  if (!CloseKeepingLock() || !NameNewFile()) return false;
  if (!temporary_.isEmpty()) {
    if (Call("renameat",
             [&] { return ::renameat(folder_, temporary_.constData(), folder_, leaf_.constData()); }) != 0)
      return Fail(errno);
    temporary_.clear();
  }
  // The new name is on the disk only once the folder is.
  const Descriptor folder = OpenAt(folder_, ".", O_RDONLY | O_DIRECTORY);
  if (folder && Call("fsync", [&] { return ::fsync(folder.Get()); }) != 0 && errno != EINVAL)
    return Fail(errno);
  if (!folder && errno != EACCES) return Fail(errno);
  return true;
}

// Waits for any other writer of the file in place to finish.
bool AtomicFileWriter::LockInPlace() {
  const auto until = std::chrono::steady_clock::now() + kInPlaceLockPatience;
  while (Call("flock", [&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) return Fail(errno);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// After a failed in-place write: the old bytes go back where any were overwritten (all of them,
// read before the write), and the old length.
void AtomicFileWriter::PutBack(const QByteArray& before, bool overwritten, off_t oldSize) {
  const int keep = error_;
  if (overwritten && readable_) WriteAll(fd_, before.constData(), before.size(), 0);
  error_ = keep;
  Call("ftruncate", [&] { return ::ftruncate(fd_, oldSize); });
  Call("fsync", [&] { return ::fsync(fd_); });
}

bool AtomicFileWriter::CommitInPlace() {
  if (!LockInPlace()) return false;
  struct stat old {};
  if (!StatOf(fd_, &old)) return Fail(errno);
  const qint64 size = held_.size();
  // The old file, so a failure can put it back.
  QByteArray before;
  if (readable_ && old.st_size > 0) {
    before.resize(static_cast<int>(old.st_size));
    for (qint64 at = 0; at < old.st_size;) {
      const ssize_t n = Call("pread", [&] {
        return ::pread(fd_, before.data() + at, static_cast<size_t>(old.st_size - at),
                       static_cast<off_t>(at));
      });
      if (n <= 0) return Fail(n < 0 ? errno : EIO);
      at += n;
    }
  }
  if (size > old.st_size) {
    // The room the longer file needs is taken, and the part beyond the old end written, before
    // any old byte is overwritten: a full disk or a size limit ends the write here with the old
    // file whole. Where the file system cannot reserve room, the written part is synced, which
    // takes it.
    bool roomTaken = true;
    bool mustSync = false;
    if (Call("fallocate", [&] { return SystemCalls().Fallocate(fd_, 0, 0, size); }) != 0) {
      mustSync = errno == EOPNOTSUPP || errno == ENOSYS;
      if (!mustSync) roomTaken = Fail(errno);
    }
    roomTaken = roomTaken && WriteAll(fd_, held_.constData() + old.st_size, size - old.st_size, old.st_size);
    if (roomTaken && mustSync && Call("fsync", [&] { return ::fsync(fd_); }) != 0) roomTaken = Fail(errno);
    if (!roomTaken) {
      PutBack(before, false, old.st_size);
      return false;
    }
  }
  qint64 written = 0;
  bool done = WriteAll(fd_, held_.constData(), std::min<qint64>(size, old.st_size), 0, &written);
  bool overwritten = written > 0;
  if (done && size < old.st_size) {
    overwritten = true;
    if (Call("ftruncate", [&] { return ::ftruncate(fd_, size); }) != 0) done = Fail(errno);
  }
  if (done && Call("fsync", [&] { return ::fsync(fd_); }) != 0) done = Fail(errno);
  // The close's report too is taken while the old bytes can still go back.
  done = done && CloseKeepingLock();
  if (!done) {
    // Without the old bytes (a file we may write but not read) only the length can go back.
    PutBack(before, overwritten, old.st_size);
    return false;
  }
  return true;
}

void AtomicFileWriter::Discard() {
  // The writer's own name is removed while the file is still open and locked, so it is ours.
  if (!temporary_.isEmpty() && folder_ >= 0) ::unlinkat(folder_, temporary_.constData(), 0);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (folder_ >= 0) ::close(std::exchange(folder_, -1));
  temporary_.clear();
  held_.clear();
  opened_ = false;
  unnamed_ = false;
}
