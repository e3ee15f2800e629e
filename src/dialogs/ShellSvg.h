#pragma once
// How a shell picture's SVG source becomes pixels: shared by the program and by the build step
// that draws the pictures with text in them ahead of time, so both give the same pixels.
#include <QImage>
#include <QSize>
#include <QString>

// The SVG file `file` drawn on a transparent image of `size`, or of its own size when `size` is
// not valid; a null image when the file cannot be read.
QImage DrawShellSvg(const QString& file, QSize size);
