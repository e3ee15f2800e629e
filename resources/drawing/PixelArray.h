#pragma once
// Writes a picture drawn at build time as a C++ array of its 32-bit pixels, row by row, for the
// program to wrap in a QImage of the same format.
#include <QImage>
#include <QString>
#include <QTextStream>

inline void WritePixelArray(QTextStream& out, const QString& name, const QImage& image) {
  out << "const uint32_t " << name << "[] = {";
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((y * image.width() + x) % 8 == 0) out << "\n   ";
      out << " 0x" << QString::number(row[x], 16).rightJustified(8, QLatin1Char('0')) << ',';
    }
  }
  out << "\n};\n";
}
