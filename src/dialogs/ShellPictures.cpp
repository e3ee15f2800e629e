#include "ShellPictures.h"

#include <QImage>
#include <cstdint>

#include "ShellSvg.h"

namespace {
struct BakedShellPicture {
  const char* name;
  int width, height;
  const uint32_t* pixels;
};
#include "ShellPictures.inc"
}  // namespace

// Outside any namespace, as Qt's resource initialisation requires; calling it also keeps the
// linker from dropping the resources of this static library.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

QPixmap ShellPicture(const QString& name, QSize size) {
  // The pictures come ready-made at their own size.
  for (const BakedShellPicture& baked : kBakedShellPictures) {
    if (name != QLatin1String(baked.name) || (size.isValid() && size != QSize(baked.width, baked.height)))
      continue;
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(baked.pixels), baked.width, baked.height,
                                     QImage::Format_ARGB32_Premultiplied));
  }
  static const bool initialised = (InitShellResources(), true);
  (void)initialised;
  const QImage image = DrawShellSvg(QStringLiteral(":/shell/%1.svg").arg(name), size);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap DisabledPicture(const QPixmap& picture) {
  // Like an engraved glyph: every drawn pixel becomes a light grey, shifted by one pixel over a
  // white highlight, so the shape stays readable while clearly out of use.
  QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage result(source.size(), QImage::Format_ARGB32);
  result.fill(Qt::transparent);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const int alpha = qAlpha(source.pixel(x, y));
      if (alpha < 64) continue;
      if (x + 1 < result.width() && y + 1 < result.height() && qAlpha(result.pixel(x + 1, y + 1)) == 0)
        result.setPixel(x + 1, y + 1, qRgba(255, 255, 255, alpha));
      const int grey = 128 + (qGray(source.pixel(x, y)) / 4);
      result.setPixel(x, y, qRgba(grey, grey, grey, alpha));
    }
  }
  return QPixmap::fromImage(result);
}

QIcon ShellIcon(const QString& name) { return ShellIcon(ShellPicture(name)); }

QIcon ShellIcon(const QPixmap& picture) {
  QIcon icon;
  icon.addPixmap(picture, QIcon::Normal);
  icon.addPixmap(DisabledPicture(picture), QIcon::Disabled);
  return icon;
}
