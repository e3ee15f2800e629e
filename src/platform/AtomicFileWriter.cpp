#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <utility>

#include "SystemServices.h"

namespace {
// The failure of a name that stands for something other than a file.
constexpr int kNotRegularFile = -1;

// What the system calls say when a folder takes no new files from us.
bool NoNewFilesHere(int error) { return error == EACCES || error == EPERM; }

// The file a name stands for, symbolic links followed, so a link keeps pointing at the new file.
QString FollowLinks(const QString& fileName) {
  QFileInfo info(fileName);
  for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  return info.isSymLink() ? fileName : info.filePath();
}
}  // namespace

QString WriteFailureMessage(const QString& fileName, const QString& reason) {
  return QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason);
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
  target_ = QFile::encodeName(FollowLinks(fileName_));
  struct stat old {};
  const bool exists = ::lstat(target_.constData(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    // A device or a pipe is no file to replace, and writing into one may wait for ever.
    if (!S_ISREG(old.st_mode)) return Fail(kNotRegularFile);
    if (IsReadOnlyFile(fileName_)) return Fail(EACCES);
  }

  int createError = EEXIST;
  for (int attempt = 0; attempt < 100 && createError == EEXIST; ++attempt) {
    const QByteArray name =
        target_ + '.' + QByteArray::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = name;
      // The new file takes the old one's permissions, as if the old one had been written over.
      if (exists) (void)::fchmod(fd_, old.st_mode & 07777);
      opened_ = true;
      return true;
    }
    createError = errno;
  }
  if (!exists || !NoNewFilesHere(createError)) return Fail(createError);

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
  opened_ = true;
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
    if (::close(fd_) != 0 && done) done = Fail(errno);
    fd_ = -1;
    if (done && ::rename(temporary_.constData(), target_.constData()) != 0) done = Fail(errno);
    if (done) temporary_.clear();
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
    // a size limit ends the write here with the old file whole.
    int result;
    do {
      result = ::fallocate(fd_, 0, 0, size);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      const int error = errno;
      while (::ftruncate(fd_, old.st_size) != 0 && errno == EINTR) {
      }
      return Fail(error);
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
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
  temporary_.clear();
  held_.clear();
  opened_ = false;
}
