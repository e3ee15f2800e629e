#include "PanelArt.h"

#include <QImage>
#include <cstdint>

namespace PanelArt {
namespace {

// A picture kept in the program as opaque 32-bit pixels, row by row.
struct BakedPicture {
  int width;
  int height;
  const uint32_t* pixels;
};

// The pictures drawn at build time by drawing/PanelArtDrawing.cpp: kFront, kMainDigits,
// kSubDigits, kIndicators (by Indicator), kMainPoint, kSubPoint.
#include "PanelPictures.inc"

// The image reads the pixels where they are; the pixmap gets its own copy.
QPixmap Picture(const BakedPicture& baked) {
  return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(baked.pixels), baked.width, baked.height,
                                   baked.width * 4, QImage::Format_RGB32));
}

constexpr int kBlank = 11;

int DigitIndex(int index) { return index >= 0 && index < kBlank ? index : kBlank; }

}  // namespace

QPixmap Front() { return Picture(kFront); }
QPixmap MainDigit(int index) { return Picture(kMainDigits[DigitIndex(index)]); }
QPixmap SubDigit(int index) { return Picture(kSubDigits[DigitIndex(index)]); }
QPixmap MainPointPicture() { return Picture(kMainPoint); }
QPixmap SubPointPicture() { return Picture(kSubPoint); }

QPixmap IndicatorPicture(Indicator indicator) {
  const int index = static_cast<int>(indicator);
  return index >= 0 && index < kIndicatorCount ? Picture(kIndicators[index]) : QPixmap();
}

}  // namespace PanelArt
