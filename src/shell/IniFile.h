#pragma once
// An INI file held as its lines. Writing a key replaces that key's line in place, adds a missing
// key to the end of its section and a missing section to the end of the file; every other line
// keeps its bytes. Names of sections and keys compare without regard to case.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

// Raised when the file cannot be written; the message is "Unable to write to <file>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could be created but not written whole (a full disk): the old file is as it was.
class EIniFileWriteFailure : public EIniFileException {
 public:
  using EIniFileException::EIniFileException;
};

class TIniFile {
 public:
  // Reads the file as it is now; a missing or unreadable file, or anything but a file, reads as
  // an empty one.
  explicit TIniFile(QString fileName);

  const QString& FileName() const { return fileName_; }

  // A missing section or key gives `def`. Values lose surrounding blanks and one pair of quotes.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal, or hexadecimal after 0x/0X; a value that is no integer gives `def`.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // Stored as an integer: any integer other than 0 reads as true.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

  // Writes the lines back to the file in one piece, so a failure leaves the old file as it was.
  // Raises EIniFileException when the file cannot be created, also when it is read-only, and
  // EIniFileWriteFailure when a write fails on the way (a full disk).
  void UpdateFile() const;

  // The file's bytes as they would be written now.
  QByteArray Contents() const;

 private:
  struct Line {
    QByteArray text;    // without its line end
    QByteArray ending;  // "\r\n", "\n" or empty (the last line of a file may have none)
  };
  // Index of the section's header line, or -1.
  int FindSection(const QString& section) const;
  // Index of the key's line within the section whose header is at `header`, or -1.
  int FindKey(int header, const QString& key) const;
  // One past the section's last line.
  int SectionEnd(int header) const;

  QString fileName_;
  std::vector<Line> lines_;
};
