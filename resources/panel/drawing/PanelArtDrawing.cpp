/*
 * Paints the panel's pictures with QPainter: the meter's front with casing, display glass, name
 * plate, keys, grip and sensor grille, and the pictures shown on the glass, which are the
 * seven-segment digits, the indicators and the decimal points. Every glass picture starts from
 * Blank, filled with LcdColor, the colour Front paints the glass with, so only its ink stands out
 * once it is placed. Sizes and positions come from the places of PanelPlaces.cpp and the constants
 * of PanelArt.h, so each picture is exactly as large as the place the window gives it. Digits go
 * through SevenSegment, which picks segments by a bit mask and shears them into a slant.
 */
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <array>

#include "PanelArt.h"

// The panel's pictures of PanelArt.h as our painting code draws them. Only the build runs this
// (bake-panel-art) and keeps the pixels in the program (PanelArt.cpp): drawn at every start, the
// text on them alone took longer than the rest of the panel window.
namespace PanelArt {
namespace {

// Ink of the display: segments, indicator text and symbols, all painted on the glass colour.
const QColor kSegment(0x1d, 0x23, 0x20);
// Middle tone of the casing gradient, held flat from 15% to 85% of the width.
const QColor kCasing(0x2e, 0x33, 0x39);
// Ink of the key labels and of the subtitle under the name.
const QColor kPrint(0x2a, 0x2f, 0x35);
const QColor kAccent(0x1f, 0x6f, 0xa8);

// The display: the glass spans x 18..171, y 38..146 of the front.
constexpr QRect kBezel(10, 30, 169, 124);
// Front fills this rect with LcdColor and draws its 1 px border inside it, so the clear glass
// starts one pixel in.
constexpr QRect kGlass(17, 37, 155, 110);

// The keys, on the caps where the window places its buttons.
struct KeyArt {
  // Taken from KeyPlace, so the caps sit where the window puts its buttons; the label is printed
  // just above this rect.
  QRect place;
  // Read as UTF-8 in DrawKey, which the degree signs of the last key need.
  const char* label;
  // Picks the red cap and the power symbol on it.
  bool power;
};
// One entry per key, in KeyCap order.
const std::array<KeyArt, 6> kKeys = {{
    {KeyPlace(KeyCap::Power), "POWER", true},
    {KeyPlace(KeyCap::MaxMin), "MAX/MIN", false},
    {KeyPlace(KeyCap::REL), "REL", false},
    {KeyPlace(KeyCap::HOLD), "HOLD", false},
    {KeyPlace(KeyCap::TT), "TT", false},
    {KeyPlace(KeyCap::CF), "\u00B0C/\u00B0F", false},
}};

// The size is set in pixels rather than points, so the text in the pictures does not depend on the
// screen's dots per inch; stretch is a percentage, 100 being normal width.
QFont PixelFont(int pixels, bool bold, double stretch = 100) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStretch(static_cast<int>(stretch));
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// Every display picture starts as bare glass, so over the front's glass only its ink shows.
QPixmap Blank(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(LcdColor());
  return pm;
}

// Seven segments a (top), b (upper right), c (lower right), d (bottom), e (lower left),
// f (upper left), g (middle); one bit each, a = bit 0.
int SegmentsOf(int index) {
  static const int kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Index 10, the minus sign of PanelArt.h, gets its own mask; any other index outside 0..9 gets
  // no segments, which SevenSegment turns into bare glass.
  if (index >= 0 && index <= 9) return kDigits[index];
  if (index == 10) return 0x40;
  return 0;
}

// A horizontal segment as a hexagon with pointed ends, t thick: for x0 0, x1 10, y 5 and t 4 the
// corners are (0,5), (2,3), (8,3), (10,5), (8,7), (2,7).
QPolygonF Horizontal(double x0, double x1, double y, double t) {
  const double h = t / 2;
  return QPolygonF({QPointF(x0, y), QPointF(x0 + h, y - h), QPointF(x1 - h, y - h), QPointF(x1, y),
                    QPointF(x1 - h, y + h), QPointF(x0 + h, y + h)});
}

// The same shape stood upright, pointed at y0 and y1.
QPolygonF Vertical(double x, double y0, double y1, double t) {
  const double h = t / 2;
  return QPolygonF({QPointF(x, y0), QPointF(x + h, y0 + h), QPointF(x + h, y1 - h), QPointF(x, y1),
                    QPointF(x - h, y1 - h), QPointF(x - h, y0 + h)});
}

// A slanted seven-segment digit, like the meter's own glass: the box is the digit's outline
// (segment centre lines), t the segment thickness, gap the clearance between segments.
QPixmap SevenSegment(int w, int h, const QRectF& box, double t, double gap, double slant, int index) {
  QPixmap pm = Blank(w, h);
  const int bits = SegmentsOf(index);
  // A zero mask returns before any painter is made, so blank and unknown indices get just the
  // glass fill.
  if (bits == 0) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kSegment);
  // Lean the digit to the right around its middle line.
  QTransform shear;
  shear.translate(box.center().x(), box.center().y());
  // QTransform::shear(-slant, 0) moves x by -slant × y; centred on the box, for the main digit
  // (centre y 22.5, slant 0.08) the top edge at 4.5 moves 0.08 × 18 = 1.44 px right and the bottom
  // 1.44 px left.
  shear.shear(-slant, 0);
  shear.translate(-box.center().x(), -box.center().y());
  p.setTransform(shear);

  // QRectF's right and bottom are left + width and top + height: for the main digit box l 5.5, r
  // 19.5, top 4.5, bot 40.5, mid 22.5. Segments straddle these lines by t/2, so with the slant the
  // right side reaches about 19.5 + 2.1 + 1.44 = 23.04, inside the 24 px picture.
  const double l = box.left(), r = box.right(), top = box.top(), bot = box.bottom();
  const double mid = (top + bot) / 2;
  // Listed in bit order a to g, so segs[s] answers bit s of the mask; shortening each segment by
  // gap at both ends leaves the clearance between neighbours.
  const std::array<QPolygonF, 7> segs = {
      Horizontal(l + gap, r - gap, top, t), Vertical(r, top + gap, mid - gap, t),
      Vertical(r, mid + gap, bot - gap, t), Horizontal(l + gap, r - gap, bot, t),
      Vertical(l, mid + gap, bot - gap, t), Vertical(l, top + gap, mid - gap, t),
      Horizontal(l + gap, r - gap, mid, t),
  };
  for (int s = 0; s < 7; ++s) {
    if (bits & (1 << s)) p.drawPolygon(segs[s]);
  }
  return pm;
}

// The picture is the size of the place, with the text centred in it.
QPixmap TextPicture(const QRect& place, const QString& text, const QFont& font) {
  QPixmap pm = Blank(place.width(), place.height());
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(kSegment);
  p.setFont(font);
  p.drawText(pm.rect(), Qt::AlignCenter, text);
  return pm;
}

// For the lbt place, 22 × 12: body x 2.5..17.5 and y 2.5..9.5, the terminal x 18.2..20.2 and 4 px
// high around y 6, the single bar inside the body's left end.
QPixmap BatteryPicture(const QRect& place) {
  QPixmap pm = Blank(place.width(), place.height());
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(2.5, 2.5, place.width() - 7, place.height() - 5);
  p.setPen(QPen(kSegment, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kSegment);
  p.drawRect(QRectF(body.right() + 0.7, body.center().y() - 2, 2, 4));
  p.drawRect(QRectF(body.left() + 2, body.top() + 2, 3.5, body.height() - 4));  // one bar left
  return pm;
}

// For the AutoOff place, 32 × 12: d is 9, the face spans 1.5..10.5, the hands are 2.5 px long
// pointing up and right, and "OFF" starts at x 12 in the remaining 20 px.
QPixmap AutoOffPicture(const QRect& place) {
  QPixmap pm = Blank(place.width(), place.height());
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kSegment, 1.2));
  // A small clock face followed by "OFF": the meter switches itself off.
  const double d = place.height() - 3;
  const QRectF face(1.5, 1.5, d, d);
  p.drawEllipse(face);
  p.drawLine(face.center(), face.center() + QPointF(0, -d / 2 + 2));
  p.drawLine(face.center(), face.center() + QPointF(d / 2 - 2, 0));
  p.setFont(PixelFont(8, true));
  p.drawText(QRectF(d + 3, 0, place.width() - d - 3, place.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("OFF"));
  return pm;
}

QPixmap RecPicture(const QRect& place) {
  QPixmap pm = Blank(place.width(), place.height());
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kSegment);
  const double d = 5;
  p.drawEllipse(QRectF(1, (place.height() - d) / 2, d, d));
  // drawText takes its colour from the pen, which the dot left as NoPen.
  p.setPen(kSegment);
  p.setFont(PixelFont(9, true));
  p.drawText(QRectF(d + 2, 0, place.width() - d - 2, place.height()), Qt::AlignCenter, QStringLiteral("REC"));
  return pm;
}

// A d × d square centred across the width, its bottom 1.5 px above the picture's: for the main
// point (5 × 45, d 4) it covers x 0.5..4.5, y 39.5..43.5.
QPixmap PointPicture(const QRect& place, double d) {
  QPixmap pm = Blank(place.width(), place.height());
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kSegment);
  p.drawRect(QRectF((place.width() - d) / 2, place.height() - d - 1.5, d, d));
  return pm;
}

void DrawScrew(QPainter& p, QPointF c) {
  QRadialGradient g(c + QPointF(-1, -1), 4);
  g.setColorAt(0, QColor(0x9a, 0x9e, 0xa3));
  g.setColorAt(1, QColor(0x4a, 0x4f, 0x55));
  p.setPen(QPen(QColor(0x1b, 0x1e, 0x22), 0.8));
  p.setBrush(g);
  p.drawEllipse(c, 3.5, 3.5);
  p.setPen(QPen(QColor(0x24, 0x28, 0x2c), 1));
  p.drawLine(c + QPointF(-2, 2), c + QPointF(2, -2));
}

void DrawKey(QPainter& p, const KeyArt& key) {
  // Inset 1.5 px so the outline and the shadow below stay within the place.
  const QRectF r = QRectF(key.place).adjusted(1.5, 1.5, -1.5, -1.5);
  // Shadow, then the raised cap with light from above.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  // Shadow first and 1.5 px lower, so the cap drawn next covers all of it but the lower rim.
  p.drawRoundedRect(r.translated(0, 1.5), 5, 5);
  QLinearGradient cap(r.topLeft(), r.bottomLeft());
  if (key.power) {
    cap.setColorAt(0, QColor(0xe8, 0x6a, 0x4c));
    cap.setColorAt(1, QColor(0xb3, 0x3a, 0x22));
  } else {
    cap.setColorAt(0, QColor(0x6d, 0x75, 0x7e));
    cap.setColorAt(1, QColor(0x3f, 0x45, 0x4c));
  }
  p.setPen(QPen(QColor(0x1c, 0x1f, 0x23), 1));
  p.setBrush(cap);
  p.drawRoundedRect(r, 5, 5);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1));
  p.drawLine(QPointF(r.left() + 4, r.top() + 1.5), QPointF(r.right() - 4, r.top() + 1.5));

  // The key's name printed on the face just above the cap.
  p.setPen(kPrint);
  p.setFont(PixelFont(8, true));
  // The label box is 16 px wider than the key and centred on it, ending 1 px above the place, so
  // longer names such as MAX/MIN fit over narrow caps.
  p.drawText(QRectF(key.place.left() - 8, key.place.top() - 12, key.place.width() + 16, 11), Qt::AlignCenter,
             QString::fromUtf8(key.label));
  if (key.power) {
    // The power symbol on the cap itself.
    p.setPen(QPen(QColor(0xff, 0xf4, 0xee), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center() + QPointF(0, 0.5);
    // Qt measures arcs in sixteenths of a degree: starting at 120° and spanning 300° leaves a 60°
    // gap at the top, from 60° to 120°, where the stroke drawn next stands.
    p.drawArc(QRectF(c.x() - 6, c.y() - 6, 12, 12), 120 * 16, 300 * 16);
    p.drawLine(c + QPointF(0, -7.5), c + QPointF(0, -1.5));
  }
}

}  // namespace

QPixmap MainDigit(int index) {
  // The picture is kMainDigitWidth × kMainDigitHeight, the size MainDigitPlace gives every
  // position.
  return SevenSegment(kMainDigitWidth, kMainDigitHeight, QRectF(5.5, 4.5, 14, 36), 4.2, 0.9, 0.08, index);
}

QPixmap SubDigit(int index) {
  // A smaller box and thinner segments (2.5 thick, gap 0.6) for the 15 × 25 sub digits, with the
  // same slant.
  return SevenSegment(kSubDigitWidth, kSubDigitHeight, QRectF(3.5, 2.5, 8.5, 20), 2.5, 0.6, 0.08, index);
}

// Sized by its place on the front, so it covers that place exactly.
QPixmap MainPointPicture() { return PointPicture(MainPointPlace(), 4); }
QPixmap SubPointPicture() { return PointPicture(SubPointPlace(), 2.5); }

QPixmap IndicatorPicture(Indicator indicator) {
  // Every indicator picture takes the size of its place; C and F share one place, as do C2 and F2.
  const QRect place = IndicatorPlace(indicator);
  switch (indicator) {
    case Indicator::MAX:
      return TextPicture(place, QStringLiteral("MAX"), PixelFont(9, true));
    case Indicator::MIN:
      return TextPicture(place, QStringLiteral("MIN"), PixelFont(9, true));
    case Indicator::HOLD:
      return TextPicture(place, QStringLiteral("HOLD"), PixelFont(9, true));
    case Indicator::REC:
      return RecPicture(place);
    case Indicator::lbt:
      return BatteryPicture(place);
    case Indicator::tD:
      return TextPicture(place, QStringLiteral("td"), PixelFont(11, true));
    case Indicator::C:
    case Indicator::C2:
      // The same text on two place sizes: 22 × 13 for C, 18 × 12 for C2.
      return TextPicture(place, QStringLiteral("\u00B0C"), PixelFont(10, true));
    case Indicator::F:
    case Indicator::F2:
      return TextPicture(place, QStringLiteral("\u00B0F"), PixelFont(10, true));
    case Indicator::RH:
      return TextPicture(place, QStringLiteral("%RH"), PixelFont(9, true));
    case Indicator::AutoOff:
      return AutoOffPicture(place);
    case Indicator::SubPoint:
      return TextPicture(place, QStringLiteral("TEMP"), PixelFont(7, true));
  }
  // Reached only for a value outside the enum's named ones.
  return QPixmap();
}

QPixmap Front() {
  QPixmap pm(kFrontWidth, kFrontHeight);
  // The white stays only in the corners outside the rounded casing.
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // Casing: dark moulded body with a soft highlight along its left edge.
  const QRectF body(1.5, 1.5, kFrontWidth - 3, kFrontHeight - 3);
  QLinearGradient casing(body.topLeft(), body.topRight());
  casing.setColorAt(0, QColor(0x45, 0x4b, 0x52));
  casing.setColorAt(0.15, kCasing);
  casing.setColorAt(0.85, kCasing);
  casing.setColorAt(1, QColor(0x22, 0x26, 0x2b));
  p.setPen(QPen(QColor(0x16, 0x19, 0x1c), 1.5));
  p.setBrush(casing);
  // Each later part is painted over the earlier ones: casing, face plate, bezel, glass, keys,
  // grip.
  p.drawRoundedRect(body, 24, 24);

  // Face plate over the display and the keys.
  const QRectF face(6, 6, kFrontWidth - 12, 368);
  QLinearGradient faceGrad(face.topLeft(), face.bottomLeft());
  faceGrad.setColorAt(0, QColor(0xee, 0xef, 0xeb));
  faceGrad.setColorAt(1, QColor(0xd6, 0xd8, 0xd2));
  p.setPen(QPen(QColor(0x9a, 0x9e, 0x98), 1));
  p.setBrush(faceGrad);
  p.drawRoundedRect(face, 19, 19);

  // Display bezel and glass.
  QLinearGradient bezel(kBezel.topLeft(), kBezel.bottomLeft());
  bezel.setColorAt(0, QColor(0x3b, 0x41, 0x47));
  bezel.setColorAt(1, QColor(0x25, 0x29, 0x2e));
  p.setPen(Qt::NoPen);
  p.setBrush(bezel);
  // The bezel first, then the glass in LcdColor over it, then a 1 px border drawn half a pixel in
  // so it falls on whole pixels.
  p.drawRoundedRect(QRectF(kBezel), 7, 7);
  p.setBrush(LcdColor());
  p.drawRect(kGlass);
  p.setPen(QPen(QColor(0x8e, 0x97, 0x7e), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(kGlass).adjusted(0.5, 0.5, -0.5, -0.5));
  // A thin rule between the two displays, printed on the glass.
  p.setPen(QPen(QColor(0xa9, 0xb2, 0x97), 1));
  // At y 110.5 the rule lies between the main digits (y 58..102) and the sub digits from y 116.
  p.drawLine(QPointF(22, 110.5), QPointF(167, 110.5));

  // Name plate.
  p.setPen(kAccent);
  p.setFont(PixelFont(22, true));
  p.drawText(QRectF(6, 164, kFrontWidth - 12, 28), Qt::AlignCenter, QStringLiteral("KV527"));
  p.setPen(kPrint);
  p.setFont(PixelFont(8, true));
  p.drawText(QRectF(6, 192, kFrontWidth - 12, 12), Qt::AlignCenter, QStringLiteral("THERMO-HYGROMETER"));
  p.setPen(QPen(QColor(0xa3, 0xa7, 0xa1), 1));
  p.drawLine(QPointF(28, 212.5), QPointF(kFrontWidth - 28, 212.5));
  p.setPen(QColor(0x6a, 0x70, 0x76));
  p.setFont(PixelFont(7, false));
  p.drawText(QRectF(6, 215, kFrontWidth - 12, 10), Qt::AlignCenter,
             QStringLiteral("%RH \u00B7 TEMP \u00B7 DEW POINT"));

  // Key pad: a recessed field behind the six keys.
  p.setPen(QPen(QColor(0xb4, 0xb8, 0xb1), 1));
  p.setBrush(QColor(0xdc, 0xde, 0xd8));
  // The field spans x 38..146 and y 232..370, around the caps at y 248..364.
  p.drawRoundedRect(QRectF(38, 232, 108, 138), 10, 10);
  for (const KeyArt& key : kKeys) DrawKey(p, key);

  // Grip: moulded ribs, then the sensor grille near the bottom.
  p.setPen(Qt::NoPen);
  // Seven ribs 9 px apart, from y 392 to 446, each a 4 px dark band with a thin light line under
  // it.
  for (int i = 0; i < 7; ++i) {
    const double y = 392 + i * 9;
    p.setBrush(QColor(0x25, 0x29, 0x2e));
    p.drawRoundedRect(QRectF(34, y, kFrontWidth - 68, 4), 2, 2);
    p.setBrush(QColor(0x4a, 0x50, 0x57));
    p.drawRoundedRect(QRectF(34, y + 4, kFrontWidth - 68, 1.2), 0.6, 0.6);
  }
  const QRectF grille(44, 466, kFrontWidth - 88, 44);
  p.setBrush(QColor(0x1f, 0x23, 0x27));
  p.setPen(QPen(QColor(0x4d, 0x53, 0x5a), 1));
  p.drawRoundedRect(grille, 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0d, 0x0f, 0x11));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 6; ++col) {
      // Six columns 14 px apart and three rows 11 px apart: slots from x 53 to 132 and y 474 to
      // 501, inside the grille's 44..145 by 466..510.
      p.drawRoundedRect(QRectF(grille.left() + 9 + col * 14, grille.top() + 8 + row * 11, 9, 5), 2.5, 2.5);
    }
  }
  p.setPen(QColor(0x8d, 0x93, 0x99));
  p.setFont(PixelFont(7, true));
  p.drawText(QRectF(0, 512, kFrontWidth, 10), Qt::AlignCenter, QStringLiteral("SENSOR"));

  // At y 384, between the face plate's lower edge at 374 and the first rib at 392.
  DrawScrew(p, QPointF(16, 384));
  DrawScrew(p, QPointF(kFrontWidth - 16, 384));
  return pm;
}

}  // namespace PanelArt
