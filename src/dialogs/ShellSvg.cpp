/*
 * An SVG file is drawn with QSvgRenderer onto a transparent premultiplied ARGB image; an
 * unreadable file gives a null image.
 */
#include "ShellSvg.h"

#include <QPainter>
#include <QSvgRenderer>

QImage DrawShellSvg(const QString& file, QSize size) {
  QSvgRenderer renderer(file);
  if (!renderer.isValid()) return QImage();
  if (!size.isValid()) size = renderer.defaultSize();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  return image;
}
