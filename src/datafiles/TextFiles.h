#pragma once
// The data-set text files: one line per point or row, six fields each followed by the separator,
// CR LF at the end of every line, no header line. Text is kept in the locale's encoding (UTF-8 on
// a usual system), so dates and times with the locale's own words come back as they went out.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

#include "DateTime.h"
#include "GridRows.h"

class AtomicFileWriter;
class QTextCodec;
class QTextEncoder;

// Comma when the file name's own extension (not a folder's) is "csv" in any letter case, tab
// otherwise.
QChar SeparatorForFileName(const QString& fileName);

// ---- Writing ------------------------------------------------------------------------------------

// Appends one line to `text`: each of the `count` fields followed by the separator, then CR LF.
void AppendTextLine(QString& text, const QString* fields, int count, QChar separator);

// The line of one chart point: its date (short date format) and time of day (long time format),
// the three series' values with one decimal (the null value 999.9 as it is), the Y-axis title.
void AppendGraphPointLine(QString& text, TDateTime x, const std::array<double, 3>& values,
                          const QString& unit, QChar separator);

// The text in the locale's encoding.
QByteArray EncodeText(const QString& text);

// A text file that replaces the file of its name only once it is complete, so a failed or cut
// export never leaves a half-written file where a good one was.
class TextFileWriter {
 public:
  explicit TextFileWriter(const QString& fileName);
  ~TextFileWriter();

  // False when the file cannot be created: a read-only file (for the superuser too), a folder, a
  // folder that does not exist or takes no new files. OpenFailureMessage() then says which.
  bool Open();
  const QString& OpenFailureMessage() const { return openFailure_; }
  // The text of lines to come (AppendTextLine, AppendGraphPointLine); written out as it grows.
  QString& Text() { return pending_; }
  void LineAdded();
  // Writes what is left and puts the file in place; false when anything failed, the file of that
  // name then being as it was.
  bool Commit();
  // After a failed Commit(): the message that says the file could not be written, and why.
  QString WriteFailureMessage() const;

 private:
  void Flush();

  QString fileName_;
  std::unique_ptr<AtomicFileWriter> file_;
  std::unique_ptr<QTextEncoder> encoder_;
  QString pending_;
  QString openFailure_;
};

// ---- Reading ------------------------------------------------------------------------------------

// A line is read up to this many characters; a longer one is cut there and ends the reading.
constexpr int kMaxTextLineLength = 179;
// The fields of a line that are kept: the list's columns 1 to 6.
constexpr int kTextFieldCount = 6;

using TextRow = std::array<QString, kTextFieldCount>;

// Reads lines into rows as the list window shows them. A line's fields are the texts before each
// separator, at most six of them; what follows the last separator is dropped. Reading stops at the
// first line without a separator, after a line longer than kMaxTextLineLength characters (its
// first characters still count), or when `maxRows` rows are full and another line would follow.
// Bytes are fed in pieces of any size, cut anywhere; Finish() takes the last line without its end.
class TextRowReader {
 public:
  TextRowReader(QChar separator, int maxRows);
  ~TextRowReader();

  // False once reading has stopped; further bytes are then ignored.
  bool Feed(const char* bytes, int length);
  void Finish();

  int RowCount() const { return rows_.Count(); }
  // The rows as the list holds them: column 0 numbers them from 1, columns 1 to 6 hold the fields.
  // The reader is left without rows.
  GridRows TakeRows() { return std::move(rows_); }
  // The rows' fields one by one.
  std::vector<TextRow>& Rows();
  // Reading stopped because the rows were full while the file went on.
  bool Full() const { return full_; }

 private:
  // Reads one line's bytes (without the LF that ended it, if one did); false when reading stops
  // with it.
  bool ReadLine(const char* bytes, int length, bool endedByLf);
  bool EndLine(QStringView line, bool cut);
  bool EndAsciiLine(const char* bytes, int length, bool cut);
  // False, and reading stops, when the line holds no separator or no row is left for it.
  bool StartRow(bool hasSeparator);

  QChar separator_;
  int maxRows_;
  QTextCodec* codec_;
  // The locale's encoding reads a line of ASCII bytes as those characters, so such lines need no
  // decoding.
  bool asciiAsIs_;
  // The bytes of a line that began in an earlier piece of input. Lines are decoded whole, so a
  // character (or a broken byte sequence) cut apart by two pieces reads as if it came in one.
  QByteArray raw_;
  bool stopped_ = false;
  bool full_ = false;
  GridRows rows_;
  GridRowText row_;
  std::vector<TextRow> fields_;
};

struct TextImport {
  std::vector<TextRow> Rows;
  bool Full = false;
};

// The whole of `bytes` through a TextRowReader.
TextImport ReadTextRows(const QByteArray& bytes, QChar separator, int maxRows);
