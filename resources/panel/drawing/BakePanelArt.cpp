// Draws the panel's pictures (linked with PanelArtDrawing.cpp, not the program's PanelArt.cpp) and
// writes them as C++ arrays of 32-bit pixels, for PanelArt.cpp.
//   bake-panel-art OUTPUT_FILE
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "PanelArt.h"
#include "PixelArray.h"

namespace {

// Converted to Format_RGB32 because PanelArt.cpp wraps every array as Format_RGB32 with a stride
// of width × 4, so the pixels must already be laid out that way.
void WritePixels(QTextStream& out, const QString& name, const QPixmap& picture) {
  WritePixelArray(out, name, picture.toImage().convertToFormat(QImage::Format_RGB32));
}

// Yields "{width, height, name}" in the field order of BakedPicture, so each entry sets up one
// picture around the pixel array written under that name.
QString Entry(const QString& name, const QPixmap& picture) {
  return QStringLiteral("{%1, %2, %3}").arg(picture.width()).arg(picture.height()).arg(name);
}

}  // namespace

int main(int argc, char** argv) {
  // QPixmap and the fonts the drawing uses need a QGuiApplication before any picture is drawn.
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  QString text;
  QTextStream out(&text);
  out << "// Made by bake-panel-art from resources/panel/drawing at build time.\n";
  QStringList mainDigits, subDigits, indicators;
  // Twelve pictures, 0 to 11, because DigitIndex in PanelArt.cpp sends any index outside 0..10 to
  // 11 and indexes the tables with it.
  for (int i = 0; i < 12; ++i) {
    const QString main = QStringLiteral("kMainDigit%1").arg(i), sub = QStringLiteral("kSubDigit%1").arg(i);
    WritePixels(out, main, PanelArt::MainDigit(i));
    WritePixels(out, sub, PanelArt::SubDigit(i));
    mainDigits << Entry(main, PanelArt::MainDigit(i));
    subDigits << Entry(sub, PanelArt::SubDigit(i));
  }
  // Casting i back to Indicator keeps the table in enum order, which IndicatorPicture in
  // PanelArt.cpp needs when it indexes kIndicators by the enum's value.
  for (int i = 0; i < PanelArt::kIndicatorCount; ++i) {
    const QString name = QStringLiteral("kIndicator%1").arg(i);
    const QPixmap picture = PanelArt::IndicatorPicture(static_cast<PanelArt::Indicator>(i));
    WritePixels(out, name, picture);
    indicators << Entry(name, picture);
  }
  WritePixels(out, QStringLiteral("kFrontPixels"), PanelArt::Front());
  WritePixels(out, QStringLiteral("kMainPointPixels"), PanelArt::MainPointPicture());
  WritePixels(out, QStringLiteral("kSubPointPixels"), PanelArt::SubPointPicture());
  // The tables come after all pixel arrays because they refer to them by name.
  out << "const BakedPicture kMainDigits[] = {" << mainDigits.join(QStringLiteral(", ")) << "};\n";
  out << "const BakedPicture kSubDigits[] = {" << subDigits.join(QStringLiteral(", ")) << "};\n";
  out << "const BakedPicture kIndicators[] = {" << indicators.join(QStringLiteral(", ")) << "};\n";
  out << "const BakedPicture kFront = " << Entry(QStringLiteral("kFrontPixels"), PanelArt::Front()) << ";\n";
  out << "const BakedPicture kMainPoint = "
      << Entry(QStringLiteral("kMainPointPixels"), PanelArt::MainPointPicture()) << ";\n";
  out << "const BakedPicture kSubPoint = "
      << Entry(QStringLiteral("kSubPointPixels"), PanelArt::SubPointPicture()) << ";\n";
  out.flush();

  // Written whole or not at all, so an interrupted build never leaves a truncated file behind.
  const QString target = QString::fromLocal8Bit(argv[1]);
  QFile file(target + QStringLiteral(".part"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
      !file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return 1;
  }
  file.close();
  // QFile::rename does not replace an existing file, so the old output is removed first.
  QFile::remove(target);
  if (!QFile::rename(file.fileName(), target)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
    return 1;
  }
  return 0;
}
