#pragma once
// The one way the program writes a file: settings, text exports, graph files and the chart
// template, the last download's memory image, data-set collections and PDF prints all go through it,
// so that a full disk or any other failed write never costs the user the file that was there.
//
// The bytes go to a new file in the target's folder, each write checked; only when all of them,
// the sync to disk and the close (which is where a network file system reports a failed write)
// succeeded does the new file take the target's name, after which the folder is synced so that
// the new name survives a power cut. On any failure the new file is removed and the target stays
// as it was. (Qt 5's QSaveFile cannot be trusted with this: its commit() reports success when its
// last buffered flush fails, and an empty or cut file then replaces the old one.)
//
// The name is resolved once, link by link, the way the system resolves it for a plain open: in a
// shared folder (world-writable and sticky) a link is followed, and an existing file replaced,
// only when it belongs to the user or to the folder's owner. Everything after that works on the
// folder then opened, by the name of the file in it, so a folder swapped for a link half way
// cannot send the file elsewhere. Every check is made on what was opened, never on a name made
// again from text, and the name's bytes are kept as they were given.
//
// The new file has no name while it is written where the file system allows that, and is locked
// before it gets one; elsewhere it is made under a name nobody can guess and locked at once. Such
// names (`.kv527-writing-` and 16 letters and digits) are all a writer ever makes, and a writer
// removes only those that no running writer holds locked: what a killed writer left. Several
// programs may so write into one folder at once, each ending with its own content in its own
// file. Until complete the new file is readable by nobody but us; it then takes the old file's
// access list, owner, group and permissions, as far as the system lets us, before it takes the
// name. Files of the kernel's own file systems (/proc, /sys and the like) are refused.
//
// A folder that takes no new files while the file in it may be written (the user's own file in a
// folder that is not theirs) is written in place, under a lock that other writers wait for: the
// bytes are held until Commit(), the room for them is made certain and the part beyond the old end
// written before the first old byte is overwritten, and should the write still fail, the old
// bytes and length are put back as far as the system allows.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(QString fileName);
  // A name as the system's bytes, kept as they are whether or not they are valid in the locale.
  struct NativeName {
    QByteArray bytes;
  };
  explicit AtomicFileWriter(NativeName name);
  // Without a successful Commit() the target stays as it was.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Makes ready to write; false when the file cannot be created: a folder, a device, a pipe or a
  // read-only file (no write permission for anybody, which holds for the superuser too, or none
  // for us) in its place, a folder that does not exist, or one that takes no new files and holds
  // no file of that name that may be written, a link or a file that the rules of a shared folder
  // keep us from, a file of the kernel's.
  bool Open();
  // False once any write failed; later writes are then ignored.
  bool Write(const char* data, qint64 size);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
  // Puts the written bytes in the target's place; false when anything failed since Open(), in
  // which case the target is as it was (or, should only the last sync of the folder fail, holds
  // the new bytes under a name that may not survive a power cut).
  bool Commit();

  // The target's path as given.
  const QString& FileName() const { return fileName_; }
  // The system's words for the first failure ("No space left on device").
  QString ErrorString() const;
  // The message that tells the user a file could not be written, with the reason.
  QString WriteFailureMessage() const;
  // The file is written in place because its folder takes no new files.
  bool InPlace() const { return inPlace_; }
  // Open() refused the file because nobody, or not we, may write it.
  bool RefusedAsReadOnly() const;

  // What the writer asks of the file system, replaceable so that tests can stand in for a file
  // system that lacks a feature this one has, or make any call fail.
  struct FileSystemCalls {
    int (*Fallocate)(int fd, int mode, off_t offset, off_t length);
    // Opens an unnamed file in the folder `folder` (O_TMPFILE); fails with EOPNOTSUPP where
    // there is none.
    int (*OpenUnnamed)(int folder, int flags, mode_t mode);
    // Asked before every system call the writer makes, with the call's name ("renameat"); an
    // error number fails that call with it, as if the system had, 0 lets it go on.
    std::function<int(const char* call)> BeforeCall;
  };
  static FileSystemCalls& SystemCalls();

 private:
  bool Fail(int error);
  bool WriteAll(int fd, const char* data, qint64 size, qint64 offset, qint64* written = nullptr);
  bool OpenNew();
  int FindTarget(int* oldFd);
  bool ReadAccessList(int fd);
  bool GiveOldAttributes();
  bool GiveMode();
  bool CloseKeepingLock();
  bool NameNewFile();
  bool CommitNew();
  bool CommitInPlace();
  bool LockInPlace();
  void PutBack(const QByteArray& before, bool overwritten, off_t oldSize);
  void Discard();

  QString fileName_;
  QByteArray name_;       // the name given, as the system's bytes
  int folder_ = -1;       // the target's folder, opened once
  QByteArray leaf_;       // the target's name in that folder
  QByteArray temporary_;  // the new file's own name in that folder, while it has one
  QByteArray held_;       // the bytes of an in-place write until Commit()
  QByteArray acl_;        // the replaced file's access list, as the system stores it
  int fd_ = -1;
  int error_ = 0;
  bool inPlace_ = false;
  bool readable_ = false;  // an in-place file opened for reading too, so old bytes can be put back
  bool opened_ = false;
  bool unnamed_ = false;  // the new file has no name yet
  bool existed_ = false;  // a file was there to replace
  uid_t oldOwner_ = 0;
  gid_t oldGroup_ = 0;
  mode_t newMode_ = 0;  // the permissions the file takes with its name
};

// The message for a file that could not be written whole: `Cannot write file "<name>". <reason>`.
QString WriteFailureMessage(const QString& fileName, const QString& reason);
