#include "TextFiles.h"

#include <QFileInfo>
#include <QTextCodec>
#include <algorithm>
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
  if (IsReadOnlyFile(fileName_)) return false;
  file_ = std::make_unique<AtomicFileWriter>(fileName_);
  encoder_.reset(LocaleCodec().makeEncoder(QTextCodec::IgnoreHeader));
  return file_->Open();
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

TextRowReader::TextRowReader(QChar separator, int maxRows)
    : separator_(separator), maxRows_(maxRows < 0 ? 0 : maxRows), codec_(&LocaleCodec()) {}

TextRowReader::~TextRowReader() = default;

namespace {
// No encoding the locale may have spends more than four bytes on a character, so this many bytes
// without a line end hold more characters than a line is read for.
constexpr int kLongLineBytes = 4 * (kMaxTextLineLength + 1) + 4;
}  // namespace

bool TextRowReader::Feed(const char* bytes, int length) {
  int i = 0;
  while (i < length && !stopped_) {
    // In every encoding a locale may use, byte 10 is the line feed and nothing else.
    const char* lf = static_cast<const char*>(memchr(bytes + i, '\n', static_cast<size_t>(length - i)));
    const int end = lf ? static_cast<int>(lf - bytes) : length;
    raw_.append(bytes + i, std::min(end - i, kLongLineBytes - raw_.size()));
    i = end;
    if (raw_.size() >= kLongLineBytes) {
      ReadLine(false);
    } else if (lf) {
      ++i;
      ReadLine(true);
    }
  }
  return !stopped_;
}

void TextRowReader::Finish() {
  if (!stopped_ && !raw_.isEmpty()) ReadLine(false);
  stopped_ = true;
}

bool TextRowReader::ReadLine(bool endedByLf) {
  QString line = codec_->toUnicode(raw_);
  raw_.clear();
  // CR LF ends a line as LF alone does; a CR anywhere else is text of the line.
  if (endedByLf && line.endsWith(QLatin1Char('\r'))) line.chop(1);
  int characters = 0;
  for (int i = 0; i < line.size(); ++i) {
    // The low half of a pair goes with its high half and is no character of its own.
    if (line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate()) continue;
    if (++characters > kMaxTextLineLength) {
      line.truncate(i);
      return EndLine(line, true);
    }
  }
  return EndLine(line, false);
}

bool TextRowReader::EndLine(const QString& line, bool cut) {
  int at = line.indexOf(separator_);
  if (at < 0 || static_cast<int>(rows_.size()) >= maxRows_) {
    full_ = at >= 0;
    stopped_ = true;
    return false;
  }
  TextRow& row = rows_.emplace_back();
  int start = 0;
  for (int c = 0; c < kTextFieldCount && at >= 0; ++c) {
    row[c] = line.mid(start, at - start);
    start = at + 1;
    at = line.indexOf(separator_, start);
  }
  if (cut) stopped_ = true;
  return !stopped_;
}

TextImport ReadTextRows(const QByteArray& bytes, QChar separator, int maxRows) {
  TextRowReader reader(separator, maxRows);
  reader.Feed(bytes.constData(), bytes.size());
  reader.Finish();
  return {std::move(reader.Rows()), reader.Full()};
}
