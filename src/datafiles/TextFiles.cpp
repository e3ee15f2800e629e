#include "TextFiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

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
  file_ = std::make_unique<QSaveFile>(fileName_);
  encoder_.reset(LocaleCodec().makeEncoder(QTextCodec::IgnoreHeader));
  return file_->open(QIODevice::WriteOnly);
}

void TextFileWriter::LineAdded() {
  // Written out in pieces: a list of a million rows need not be held twice.
  if (pending_.size() >= (1 << 20)) Flush();
}

void TextFileWriter::Flush() {
  if (!file_ || pending_.isEmpty()) return;
  const QByteArray bytes = encoder_->fromUnicode(pending_);
  pending_.clear();
  if (!failed_ && file_->write(bytes) != bytes.size()) failed_ = true;
}

bool TextFileWriter::Commit() {
  if (!file_) return false;
  Flush();
  if (failed_) {
    file_->cancelWriting();
    file_->commit();
    return false;
  }
  return file_->commit();
}

// ---- Reading ------------------------------------------------------------------------------------

TextRowReader::TextRowReader(QChar separator, int maxRows)
    : separator_(separator), maxRows_(maxRows < 0 ? 0 : maxRows), decoder_(LocaleCodec().makeDecoder()) {}

TextRowReader::~TextRowReader() = default;

bool TextRowReader::Feed(const char* bytes, int length) {
  if (stopped_) return false;
  const QString text = decoder_->toUnicode(bytes, length);
  FeedText(text.constData(), text.size());
  return !stopped_;
}

void TextRowReader::Finish() {
  if (stopped_) return;
  if (pendingCr_) {
    // A CR that no LF followed is part of the line.
    pendingCr_ = false;
    if (lineLength_ == kMaxTextLineLength) {
      EndLine(true);
      return;
    }
    line_ += QLatin1Char('\r');
  }
  if (lineStarted_) EndLine(false);
  stopped_ = true;
}

void TextRowReader::FeedText(const QChar* text, int length) {
  int i = 0;
  while (i < length && !stopped_) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      pendingCr_ = false;  // CR LF: the CR belongs to the line end
      ++i;
      EndLine(false);
      continue;
    }
    if (pendingCr_) {
      // The CR before this character was no line end: it is text of the line.
      pendingCr_ = false;
      if (lineLength_ == kMaxTextLineLength) {
        EndLine(true);
        return;
      }
      line_ += QLatin1Char('\r');
      ++lineLength_;
    }
    lineStarted_ = true;
    if (c == QLatin1Char('\r')) {
      pendingCr_ = true;
      ++i;
      continue;
    }
    // The low half of a pair goes with its high half and is no character of its own.
    const bool continuesPair =
        c.isLowSurrogate() && !line_.isEmpty() && line_.at(line_.size() - 1).isHighSurrogate();
    if (!continuesPair) {
      if (lineLength_ == kMaxTextLineLength) {
        EndLine(true);
        return;
      }
      ++lineLength_;
    }
    line_ += c;
    ++i;
  }
}

bool TextRowReader::EndLine(bool cut) {
  const QString line = std::move(line_);
  line_ = QString();
  lineLength_ = 0;
  lineStarted_ = false;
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
