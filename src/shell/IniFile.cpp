/*
 * Reads the whole file once into a list of Line records, each holding its text and its original
 * line ending, and answers every read by scanning that list. Section and key lookups are linear
 * scans that stop at the first match. Writes edit the list in memory only; nothing reaches the
 * disk until UpdateFile. UpdateFile writes the list back through Contents, which joins each line's
 * text and ending.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

#include "AtomicFileWriter.h"
#include "NumberFormat.h"
#include "SystemServices.h"

namespace {
// Lines this class creates or rewrites end in CRLF; lines read from the file keep whatever ending
// they had.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Only space and tab count as blanks, so a stray CR or other control character stays part of a
// name or value.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray TrimBlanks(const QByteArray& text) {
  int begin = 0;
  int end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// The section name of a header line ("[Name]"), or a null array for any other line.
QByteArray SectionName(const QByteArray& line) {
  const QByteArray text = TrimBlanks(line);
  // Leading blanks are allowed before the bracket, so "  [Link]" is still a header.
  if (!text.startsWith('[')) return QByteArray();
  int close = text.indexOf(']');
  // A header without ']' takes the rest of the line as its name, so "[Link" names the section
  // "Link".
  if (close < 0) close = text.size();
  QByteArray name = TrimBlanks(text.mid(1, close - 1));
  // "[]" must still count as a header, so its empty name is made non-null; a null result is
  // reserved for lines that are no header.
  if (name.isNull()) name = QByteArray("");
  return name;
}

// Stored bytes are decoded as UTF-8 before the case-insensitive comparison, so non-ASCII names
// match across case too.
bool SameName(const QByteArray& stored, const QString& wanted) {
  return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Fails when no characters remain from `from`, so "", "+" and "-" are no integers.
bool AllOf(const QString& text, int from, bool (*digit)(QChar)) {
  if (from >= text.size()) return false;
  for (int i = from; i < text.size(); ++i)
    if (!digit(text[i])) return false;
  return true;
}

bool Decimal(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool Hexadecimal(QChar c) {
  return Decimal(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Decimal with an optional sign, or hexadecimal after 0x/0X; nothing else is an integer here.
// Checked by hand: a regular expression costs the start-up its compilation.
bool IntegerForm(const QString& text) {
  // "0x" alone is too short to count as hexadecimal; it then falls through to the decimal check,
  // which rejects the 'x'.
  const bool hex = text.size() > 2 && text[0] == QLatin1Char('0') &&
                   (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'));
  if (hex) return AllOf(text, 2, Hexadecimal);
  const bool sign = !text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'));
  return AllOf(text, sign ? 1 : 0, Decimal);
}

// A line breaks apart at a line end; values are kept on one line.
QByteArray OneLine(const QString& value) {
  QString text = value;
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.toUtf8();
}
}  // namespace

// A final line with no '\n' keeps an empty ending, and a file ending in '\n' adds no empty last
// line. For example, "A\r\nB" gives {"A","\r\n"} and {"B",""}.
TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {
  // Opening a pipe or a device for reading could wait for ever; only a file holds settings.
  if (!QFileInfo(fileName_).isFile()) return;
  QFile file(fileName_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  int start = 0;
  while (start < bytes.size()) {
    const int newline = bytes.indexOf('\n', start);
    Line line;
    if (newline < 0) {
      line.text = bytes.mid(start);
      start = bytes.size();
    } else {
      line.text = bytes.mid(start, newline - start);
      line.ending = QByteArrayLiteral("\n");
      start = newline + 1;
    }
    if (line.text.endsWith('\r')) {
      line.text.chop(1);
      line.ending.prepend('\r');
    }
    lines_.push_back(std::move(line));
  }
}

// When a section name appears twice, only the first section is ever read or written.
int TIniFile::FindSection(const QString& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const QByteArray name = SectionName(lines_[i].text);
    if (!name.isNull() && SameName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

// The section runs up to the next header line, or to the end of the file when no header follows.
int TIniFile::SectionEnd(int header) const {
  int i = header + 1;
  while (i < static_cast<int>(lines_.size()) && SectionName(lines_[i].text).isNull()) ++i;
  return i;
}

// Lines without '=' are skipped, and so are lines whose trimmed key differs. For a repeated key,
// the first occurrence wins.
int TIniFile::FindKey(int header, const QString& key) const {
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const QByteArray& text = lines_[i].text;
    const int equals = text.indexOf('=');
    if (equals >= 0 && SameName(TrimBlanks(text.left(equals)), key)) return i;
  }
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const int header = FindSection(section);
  if (header < 0) return def;
  const int index = FindKey(header, key);
  if (index < 0) return def;
  const QByteArray& text = lines_[index].text;
  // The value is everything after the first '=', so a value may itself contain '='.
  QByteArray value = TrimBlanks(text.mid(text.indexOf('=') + 1));
  // A value is unquoted only when its first and last characters are the same quote, so "\"abc\""
  // gives abc and a lone "\"" stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return QString::fromUtf8(value);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  // A missing key reads as a null string, which IntegerForm rejects, so the caller gets `def`.
  const QString text = ReadString(section, key, QString());
  if (!IntegerForm(text)) return def;
  try {
    // Text that passes the form check can still fail to convert; that failure gives `def` too.
    return StrToInt(text);
  } catch (const EConvertError&) {
    return def;
  }
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // A stored "2" reads as true. Text such as "yes" is no integer and gives `def`.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // The line is rebuilt from the key as passed, so a replaced key takes the caller's spelling and
  // case.
  const Line keyLine{key.toUtf8() + '=' + OneLine(value), kLineEnd};
  const int header = FindSection(section);
  if (header < 0) {
    // Without this ending, the new header would be appended to the end of the file's last line.
    if (!lines_.empty() && lines_.back().ending.isEmpty()) lines_.back().ending = kLineEnd;
    lines_.push_back(Line{'[' + section.toUtf8() + ']', kLineEnd});
    lines_.push_back(keyLine);
    return;
  }
  const int index = FindKey(header, key);
  if (index >= 0) {
    lines_[index] = keyLine;
    return;
  }
  // After the section's last line that holds anything, so blank lines between sections stay there.
  int insertAt = SectionEnd(header);
  while (insertAt > header + 1 && TrimBlanks(lines_[insertAt - 1].text).isEmpty()) --insertAt;
  // insertAt is at least header + 1, so this line exists; it gains an ending only when it was the
  // file's last line.
  if (lines_[insertAt - 1].ending.isEmpty()) lines_[insertAt - 1].ending = kLineEnd;
  lines_.insert(lines_.begin() + insertAt, keyLine);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// With no writes made, this reproduces the bytes that were read.
QByteArray TIniFile::Contents() const {
  QByteArray bytes;
  for (const Line& line : lines_) bytes += line.text + line.ending;
  return bytes;
}

void TIniFile::UpdateFile() const {
  const QByteArray bytes = Contents();
  // The new file takes the old one's place, which the superuser could do to a read-only file too.
  AtomicFileWriter file(fileName_);
  // The same message text is used for both exception types.
  const std::string failure = QStringLiteral("Unable to write to %1").arg(fileName_).toStdString();
  if (!OpenForWriting(file)) throw EIniFileException(failure);
  if (!file.Write(bytes) || !file.Commit()) throw EIniFileWriteFailure(failure);
}
