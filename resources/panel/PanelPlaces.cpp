#include <array>

#include "PanelArt.h"

// Where each picture sits on the front; the pictures themselves are drawn at build time
// (drawing/PanelArtDrawing.cpp) and kept in the program as pixels (PanelArt.cpp).
namespace PanelArt {
namespace {

constexpr int kMainTop = 58;
constexpr int kSubTop = 116;

// The key caps in the order of KeyCap.
constexpr std::array<QRect, 6> kKeyPlaces = {{
    QRect(53, 248, 36, 28),
    QRect(95, 248, 37, 28),
    QRect(52, 294, 40, 28),
    QRect(98, 294, 34, 28),
    QRect(52, 338, 40, 26),
    QRect(98, 338, 34, 26),
}};

}  // namespace

QColor LcdColor() { return QColor(0xc4, 0xcd, 0xb2); }

QRect MainDigitPlace(int position) {
  return QRect(20 + 24 * position + (position >= 4 ? 5 : 0), kMainTop, 24, 45);
}
QRect SubDigitPlace(int position) {
  return QRect(86 + 15 * position + (position >= 3 ? 4 : 0), kSubTop, 15, 25);
}
QRect MainPointPlace() { return QRect(116, kMainTop, 5, 45); }
QRect SubPointPlace() { return QRect(131, kSubTop, 4, 25); }

QRect IndicatorPlace(Indicator indicator) {
  switch (indicator) {
    case Indicator::MAX:
      return QRect(21, 41, 24, 12);
    case Indicator::MIN:
      return QRect(46, 41, 22, 12);
    case Indicator::HOLD:
      return QRect(70, 41, 30, 12);
    case Indicator::REC:
      return QRect(104, 41, 30, 12);
    case Indicator::lbt:
      return QRect(146, 41, 22, 12);
    case Indicator::tD:
      return QRect(147, 60, 22, 13);
    case Indicator::C:
    case Indicator::F:
      return QRect(147, 74, 22, 13);
    case Indicator::RH:
      return QRect(146, 88, 24, 14);
    case Indicator::AutoOff:
      return QRect(21, 124, 32, 12);
    case Indicator::SubPoint:
      return QRect(58, 118, 26, 10);
    case Indicator::C2:
    case Indicator::F2:
      return QRect(151, 118, 18, 12);
  }
  return QRect();
}

QRect KeyPlace(KeyCap key) { return kKeyPlaces[static_cast<size_t>(key)]; }

}  // namespace PanelArt
