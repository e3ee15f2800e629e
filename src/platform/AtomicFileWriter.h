#pragma once
// The one way the program writes a file: settings, text exports, graph files and the chart
// template, the last download's memory image, collection copies and PDF prints all go through it,
// so that a full disk or any other failed write never costs the user the file that was there.
//
// The bytes go to a new file in the target's folder, each write checked; only when all of them,
// the sync to disk and the close succeeded does the new file take the target's name. On any
// failure the new file is removed and the target stays as it was. (Qt 5's QSaveFile cannot be
// trusted with this: its commit() reports success when its last buffered flush fails, and an empty
// or cut file then replaces the old one.)
//
// The new file has no name while it is written where the file system allows that, so a writer
// that is killed leaves nothing behind; elsewhere it has a short name of the writer's own, which
// the next write into that folder removes should a killed writer have left it. It is readable by
// nobody but us until it is complete; it then takes the old file's permissions, owner and group
// as far as the system lets us, before it takes the name. The name written is the file that
// reading the given name opens: symbolic links are followed as the system follows them.
//
// A folder that takes no new files while the file in it may be written (the user's own file in a
// folder that is not theirs) is written in place: the bytes are held until Commit(), and the room
// for them is made certain before the first old byte is overwritten (reserved, or, where the file
// system cannot reserve, written past the old end first), so a full disk still leaves the old file
// whole; only a write that fails after the room was granted (an I/O error) can leave it cut.
#include <sys/types.h>

#include <QByteArray>
#include <QString>

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(QString fileName);
  // Without a successful Commit() the target stays as it was.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Makes ready to write; false when the file cannot be created: a folder, a device, a pipe or a
  // read-only file (no write permission for anybody, which holds for the superuser too) in its
  // place, a folder that does not exist, or one that takes no new files and holds no file of that
  // name that may be written.
  bool Open();
  // False once any write failed; later writes are then ignored.
  bool Write(const char* data, qint64 size);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
  // Puts the written bytes in the target's place; false when anything failed since Open(), in
  // which case the target is as it was.
  bool Commit();

  // The target's path as given.
  const QString& FileName() const { return fileName_; }
  // The system's words for the first failure ("No space left on device").
  QString ErrorString() const;
  // The message that tells the user a file could not be written, with the reason.
  QString WriteFailureMessage() const;
  // The file is written in place because its folder takes no new files.
  bool InPlace() const { return inPlace_; }

  // What the writer asks of the file system, replaceable so that tests can stand in for a file
  // system that lacks a feature this one has.
  struct FileSystemCalls {
    int (*Fallocate)(int fd, int mode, off_t offset, off_t length);
    // Opens an unnamed file in a folder (O_TMPFILE); fails with EOPNOTSUPP where there is none.
    int (*OpenUnnamed)(const char* folder, int flags, mode_t mode);
  };
  static FileSystemCalls& SystemCalls();

 private:
  bool Fail(int error);
  bool WriteAll(int fd, const char* data, qint64 size, qint64 offset);
  bool OpenNew();
  bool NameNewFile();
  bool CommitInPlace();
  void Discard();

  QString fileName_;
  QByteArray target_;     // the path written to: symbolic links followed, as bytes for the system
  QByteArray folder_;     // the target's folder
  QByteArray temporary_;  // the new file's own name, while it has one
  QByteArray held_;       // the bytes of an in-place write until Commit()
  int fd_ = -1;
  int error_ = 0;
  bool inPlace_ = false;
  bool opened_ = false;
  bool unnamed_ = false;  // the new file has no name yet
  bool existed_ = false;  // a file was there to replace
  uid_t oldOwner_ = 0;
  gid_t oldGroup_ = 0;
  mode_t newMode_ = 0;  // the permissions the file takes with its name
};

// The message for a file that could not be written whole: `Cannot write file "<name>". <reason>`.
QString WriteFailureMessage(const QString& fileName, const QString& reason);
