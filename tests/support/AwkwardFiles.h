#pragma once
// Files that make the program's file code fail or wait: a size limit on every file of this process
// and a folder that takes no new files (writes that fail, without a full disk or the superuser),
// and a named pipe that no one writes into.
#include <sys/resource.h>

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

// While it lives, no file of this process may grow beyond `bytes`: a write past it fails with
// EFBIG ("File too large") the way a write to a full disk fails with ENOSPC, at the same point of
// the writer. The signal that would end the process instead is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  struct sigaction oldAction_ {};
};

// While it lives, `folder` takes no new files (nor renames into it) while its files may still be
// written: no write permission on the folder for a user, the immutable flag for the superuser,
// whom permissions do not stop. Active() says whether that could be had (the immutable flag needs
// a file system and a capability that may be missing).
class FolderTakingNoNewFiles {
 public:
  explicit FolderTakingNoNewFiles(const QString& folder);
  ~FolderTakingNoNewFiles();
  FolderTakingNoNewFiles(const FolderTakingNoNewFiles&) = delete;
  FolderTakingNoNewFiles& operator=(const FolderTakingNoNewFiles&) = delete;

  bool Active() const { return active_; }
  // Why it is not active.
  QString Reason() const { return reason_; }

 private:
  QString folder_;
  bool immutable_ = false;
  bool chmodded_ = false;
  bool active_ = false;
  unsigned mode_ = 0;
  QString reason_;
};

// The names of the files in `folder`, sorted: a writer leaves none of its own behind.
QStringList FilesIn(const QString& folder);

// A named pipe made at `path` for the life of this object. Opening it for reading waits until
// someone opens it for writing; should a reader still wait after `patience`, this object does
// open it, so a test that hangs there goes on (and fails on Unblocked()) instead of hanging.
class NamedPipe {
 public:
  NamedPipe(const QString& path, std::chrono::seconds patience);
  ~NamedPipe();
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  bool Made() const { return made_; }
  // A reader had to be let go.
  bool Unblocked() const;

 private:
  QString path_;
  bool made_ = false;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  bool ending_ = false;
  bool unblocked_ = false;
  std::thread watch_;
};

// A small file system of `type` ("ext2": no fallocate) in an image file, loop-mounted for the
// life of this object, so a test can fill a real disk or meet a file system that lacks what this
// one has. It needs the superuser and loop devices; Mounted() says whether it could be had and
// Reason() why not.
class LoopMountedFileSystem {
 public:
  LoopMountedFileSystem(const QString& type, int kibibytes);
  ~LoopMountedFileSystem();
  LoopMountedFileSystem(const LoopMountedFileSystem&) = delete;
  LoopMountedFileSystem& operator=(const LoopMountedFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  QString Reason() const { return reason_; }
  QString Path(const QString& name = QString()) const;
  // Writes `name` with zero bytes until the file system is full: a write then fails with ENOSPC.
  void Fill(const QString& name) const;

 private:
  QString folder_;  // holds the image and the mount point
  bool mounted_ = false;
  QString reason_;
};
