// Draws the shell pictures at their own size and writes them as C++ arrays of premultiplied 32-bit
// pixels, for ShellPictures.cpp. Text in an SVG costs a font of its own and its fallbacks, and the
// start-up shows most of the others (the toolbar, the window icon, the splash's hidden button), so
// the program takes these pixels ready-made.
//   bake-shell-pictures SVG_FOLDER OUTPUT_FILE NAME...
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "PixelArray.h"
#include "ShellSvg.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SVG_FOLDER OUTPUT_FILE NAME...\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QString text;
  QTextStream out(&text);
  out << "// Made by bake-shell-pictures from resources/shell at build time.\n";
  QStringList entries;
  for (int i = 3; i < argc; ++i) {
    const QString name = QString::fromLocal8Bit(argv[i]);
    const QImage image = DrawShellSvg(folder + QLatin1Char('/') + name + QStringLiteral(".svg"), QSize());
    if (image.isNull()) {
      std::fprintf(stderr, "cannot draw %s\n", argv[i]);
      return 1;
    }
    const QString array = QStringLiteral("kPixels%1").arg(i - 3);
    WritePixelArray(out, array, image);
    entries
        << QStringLiteral("{\"%1\", %2, %3, %4}").arg(name).arg(image.width()).arg(image.height()).arg(array);
  }
  out << "const BakedShellPicture kBakedShellPictures[] = {" << entries.join(QStringLiteral(", ")) << "};\n";
  out.flush();
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
