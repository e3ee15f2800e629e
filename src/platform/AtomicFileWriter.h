#pragma once
// The one way the program writes a file: settings, text exports, graph files and the chart
// template, the last download's memory image and collection copies all go through it, so that a
// full disk or any other failed write never costs the user the file that was there.
//
// The bytes go to a new file beside the target, each write checked; only when all of them, the
// sync to disk and the close succeeded does the new file take the target's name. On any failure
// the new file is removed and the target stays as it was. (Qt 5's QSaveFile cannot be trusted with
// this: its commit() reports success when its last buffered flush fails, and an empty or cut file
// then replaces the old one.)
//
// A folder that takes no new files while the file in it may be written (the user's own file in a
// folder that is not theirs) is written in place: the bytes are held until Commit(), the room for
// them is reserved before the first old byte is overwritten, so a full disk still leaves the old
// file whole; only a write that fails after the room was granted (an I/O error) can leave it cut.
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

 private:
  bool Fail(int error);
  bool WriteAll(int fd, const char* data, qint64 size, qint64 offset);
  bool CommitInPlace();
  void Discard();

  QString fileName_;
  QByteArray target_;     // the path written to: symbolic links followed, as bytes for the system
  QByteArray temporary_;  // the new file beside it, while one is open
  QByteArray held_;       // the bytes of an in-place write until Commit()
  int fd_ = -1;
  int error_ = 0;
  bool inPlace_ = false;
  bool opened_ = false;
};

// The message for a file that could not be written whole: `Cannot write file "<name>". <reason>`.
QString WriteFailureMessage(const QString& fileName, const QString& reason);
