#include "TextFiles.h"

#include <QFileInfo>
#include <QTextCodec>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "AtomicFileWriter.h"
#include "NumberFormat.h"
#include "SystemServices.h"

namespace {
QTextCodec& LocaleCodec() {
  QTextCodec* codec = QTextCodec::codecForLocale();
  return codec ? *codec : *QTextCodec::codecForName("UTF-8");
}

const QLatin1String kLineEnd("\r\n");
}  // namespace

QChar SeparatorForFileName(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
    return QLatin1Char(',');
  return QLatin1Char('\t');
}

void AppendTextLine(QString& text, const QString* fields, int count, QChar separator) {
  for (int i = 0; i < count; ++i) {
    text += fields[i];
    text += separator;
  }
  text += kLineEnd;
}

void AppendGraphPointLine(QString& text, TDateTime x, const std::array<double, 3>& values,
                          const QString& unit, QChar separator) {
  const QString fields[6] = {FormatShortDate(x),
                             FormatLongTime(x),
                             FloatToStrF(values[0], ffFixed, 7, 1),
                             FloatToStrF(values[1], ffFixed, 7, 1),
                             FloatToStrF(values[2], ffFixed, 7, 1),
                             unit};
  AppendTextLine(text, fields, 6, separator);
}

QByteArray EncodeText(const QString& text) { return LocaleCodec().fromUnicode(text); }

TextFileWriter::TextFileWriter(const QString& fileName) : fileName_(fileName) {}

TextFileWriter::~TextFileWriter() = default;

bool TextFileWriter::Open() {
  file_ = std::make_unique<AtomicFileWriter>(fileName_);
  encoder_.reset(LocaleCodec().makeEncoder(QTextCodec::IgnoreHeader));
  if (OpenForWriting(*file_, &openFailure_)) return true;
  file_.reset();
  return false;
}

void TextFileWriter::LineAdded() {
  // Written out in pieces: a list of a million rows need not be held twice.
  if (pending_.size() >= (1 << 20)) Flush();
}

void TextFileWriter::Flush() {
  if (!file_ || pending_.isEmpty()) return;
  const QByteArray bytes = encoder_->fromUnicode(pending_);
  pending_.clear();
  // A failed write is remembered by the file and ends in Commit().
  file_->Write(bytes);
}

bool TextFileWriter::Commit() {
  if (!file_) return false;
  Flush();
  return file_->Commit();
}

QString TextFileWriter::WriteFailureMessage() const {
  return file_ ? file_->WriteFailureMessage() : QString();
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {
// No encoding the locale may have spends more than four bytes on a character, so this many bytes
// without a line end hold more characters than a line is read for.
constexpr int kLongLineBytes = 4 * (kMaxTextLineLength + 1) + 4;

// Whether the codec reads ASCII bytes as themselves: true of UTF-8 and of the 8-bit and multi-byte
// encodings, whose other characters all start with a byte of 128 or more; not of the stateful
// ones, where escapes in ASCII switch character sets (the escape byte among the others gives them
// away).
bool ReadsAsciiAsIs(QTextCodec& codec) {
  char ascii[128];
  for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
  return codec.toUnicode(ascii, 128) == QString::fromLatin1(ascii, 128);
}

bool IsAscii(const char* bytes, int length) {
  uint64_t any = 0;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    any |= word;
  }
  for (; i < length; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080ULL) == 0;
}
}  // namespace

TextRowReader::TextRowReader(QChar separator, int maxRows)
    : separator_(separator),
      maxRows_(maxRows < 0 ? 0 : maxRows),
      codec_(&LocaleCodec()),
      asciiAsIs_(separator.unicode() < 0x80 && ReadsAsciiAsIs(*codec_)) {}

TextRowReader::~TextRowReader() = default;

bool TextRowReader::Feed(const char* bytes, int length) {
  int i = 0;
  while (i < length && !stopped_) {
    // In every encoding a locale may use, byte 10 is the line feed and nothing else.
    const char* lf = static_cast<const char*>(memchr(bytes + i, '\n', static_cast<size_t>(length - i)));
    const int end = lf ? static_cast<int>(lf - bytes) : length;
    const int room = kLongLineBytes - raw_.size();
    const int take = std::min(end - i, room);
    if (raw_.isEmpty() && (take == room || lf)) {
      // The line (or as much of it as is read) lies whole in this piece: read where it lies.
      const bool isLong = take == room;
      const int start = i;
      i = isLong || !lf ? end : end + 1;
      ReadLine(bytes + start, take, !isLong);
      continue;
    }
    raw_.append(bytes + i, take);
    i = end;
    if (raw_.size() >= kLongLineBytes) {
      ReadLine(raw_.constData(), raw_.size(), false);
      raw_.clear();
    } else if (lf) {
      ++i;
      ReadLine(raw_.constData(), raw_.size(), true);
      raw_.clear();
    }
  }
  return !stopped_;
}

void TextRowReader::Finish() {
  if (!stopped_ && !raw_.isEmpty()) ReadLine(raw_.constData(), raw_.size(), false);
  raw_.clear();
  stopped_ = true;
}

bool TextRowReader::ReadLine(const char* bytes, int length, bool endedByLf) {
  if (asciiAsIs_ && IsAscii(bytes, length)) {
    // Bytes are characters: no decoding, and the fields go to the rows as they are.
    if (endedByLf && length > 0 && bytes[length - 1] == '\r') --length;
    const bool cut = length > kMaxTextLineLength;
    return EndAsciiLine(bytes, cut ? kMaxTextLineLength : length, cut);
  }
  QString line = codec_->toUnicode(bytes, length);
  // CR LF ends a line as LF alone does; a CR anywhere else is text of the line.
  if (endedByLf && line.endsWith(QLatin1Char('\r'))) line.chop(1);
  int characters = 0;
  for (int i = 0; i < line.size(); ++i) {
    // The low half of a pair goes with its high half and is no character of its own.
    if (line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate()) continue;
    if (++characters > kMaxTextLineLength) return EndLine(QStringView(line).left(i), true);
  }
  return EndLine(line, false);
}

bool TextRowReader::StartRow(bool hasSeparator) {
  if (!hasSeparator || rows_.Count() >= maxRows_) {
    full_ = hasSeparator;
    stopped_ = true;
    return false;
  }
  row_.Clear();
  const QByteArray number = QByteArray::number(rows_.Count() + 1);
  row_.AddLatin1(number.constData(), static_cast<size_t>(number.size()));
  return true;
}

bool TextRowReader::EndLine(QStringView line, bool cut) {
  qsizetype at = line.indexOf(separator_);
  if (!StartRow(at >= 0)) return false;
  qsizetype start = 0;
  for (int c = 0; c < kTextFieldCount && at >= 0; ++c) {
    row_.Add(line.mid(start, at - start));
    start = at + 1;
    at = line.indexOf(separator_, start);
  }
  rows_.AppendRow(row_);
  if (cut) stopped_ = true;
  return !stopped_;
}

bool TextRowReader::EndAsciiLine(const char* bytes, int length, bool cut) {
  const char separator = static_cast<char>(separator_.unicode());
  const char* end = bytes + length;
  const char* at = static_cast<const char*>(memchr(bytes, separator, static_cast<size_t>(length)));
  if (!StartRow(at != nullptr)) return false;
  const char* start = bytes;
  for (int c = 0; c < kTextFieldCount && at; ++c) {
    row_.AddLatin1(start, static_cast<size_t>(at - start));
    start = at + 1;
    at = static_cast<const char*>(memchr(start, separator, static_cast<size_t>(end - start)));
  }
  rows_.AppendRow(row_);
  if (cut) stopped_ = true;
  return !stopped_;
}

std::vector<TextRow>& TextRowReader::Rows() {
  fields_.clear();
  fields_.reserve(static_cast<size_t>(rows_.Count()));
  for (int r = 0; r < rows_.Count(); ++r) {
    TextRow& row = fields_.emplace_back();
    for (int c = 0; c < kTextFieldCount; ++c) row[c] = rows_.Cell(r, c + 1);
  }
  return fields_;
}

TextImport ReadTextRows(const QByteArray& bytes, QChar separator, int maxRows) {
  TextRowReader reader(separator, maxRows);
  reader.Feed(bytes.constData(), bytes.size());
  reader.Finish();
  return {std::move(reader.Rows()), reader.Full()};
}
