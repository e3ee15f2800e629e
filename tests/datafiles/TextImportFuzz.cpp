// Any bytes read as a data-set text file: the reader must neither crash nor keep a line longer
// than it reads, must stop at its row limit, and must read the same whether the bytes come in one
// piece or cut at any place.
#include <QTextCodec>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool utf8 = [] {
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return true;
  }();
  (void)utf8;
  if (size < 2) return 0;
  // The first byte picks the separator and the row limit, the second where the bytes are cut.
  const QChar separator = (data[0] & 1) ? QLatin1Char(',') : QLatin1Char('\t');
  const int maxRows = (data[0] >> 1) % 8;
  const size_t cut = data[1];
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  const int length = static_cast<int>(size - 2);

  const TextImport whole = ReadTextRows(QByteArray(bytes, length), separator, maxRows);
  if (static_cast<int>(whole.Rows.size()) > maxRows) std::abort();
  for (const TextRow& row : whole.Rows)
    for (const QString& field : row)
      if (field.size() > 2 * kMaxTextLineLength || field.contains(separator)) std::abort();

  TextRowReader pieces(separator, maxRows);
  const int first = static_cast<int>(cut < static_cast<size_t>(length) ? cut : length);
  pieces.Feed(bytes, first);
  pieces.Feed(bytes + first, length - first);
  pieces.Finish();
  if (pieces.Rows() != whole.Rows || pieces.Full() != whole.Full) std::abort();
  return 0;
}
