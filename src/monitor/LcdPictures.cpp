#include "LcdPictures.h"

#include "PanelArt.h"

namespace {
// The index after `prefix`, 0 to 11, written in decimal without leading zeros; -1 otherwise.
int ResourceIndex(const QString& name, const QString& prefix) {
  if (!name.startsWith(prefix)) return -1;
  const QString digits = name.mid(prefix.size());
  if (digits.isEmpty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == QLatin1Char('0')))
    return -1;
  int index = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    index = index * 10 + (c.unicode() - '0');
  }
  return index <= 11 ? index : -1;
}
}  // namespace

QPixmap LoadLcdBitmap(const QString& resourceName) {
  // "LCDSS" before "LCDM": neither prefix is the start of the other, but keep the longer first.
  int index = ResourceIndex(resourceName, QStringLiteral("LCDSS"));
  if (index >= 0) return PanelArt::SubDigit(index);
  index = ResourceIndex(resourceName, QStringLiteral("LCDM"));
  if (index >= 0) return PanelArt::MainDigit(index);
  return QPixmap();
}

void LoadLcdImages(TLcdImages& images) {
  for (int i = 0; i < 12; ++i) images.MainDigits[i] = LoadLcdBitmap(QStringLiteral("LCDM%1").arg(i));
  for (int i = 0; i < 12; ++i) images.SubDigits[i] = LoadLcdBitmap(QStringLiteral("LCDSS%1").arg(i));
}

void FreeLcdImages(TLcdImages& images) {
  for (QPixmap& pm : images.MainDigits) pm = QPixmap();
  for (QPixmap& pm : images.SubDigits) pm = QPixmap();
}
