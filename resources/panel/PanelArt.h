#pragma once
// The pictures of the panel window, drawn by our own painting code (drawing/, run at build time
// and kept in the program as pixels): the meter's front (189 x 531) with its keys, the
// seven-segment digits of the main (24 x 45) and sub (15 x 25) displays, the display's
// indicators and decimal points, and where each of them sits on the front.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

namespace PanelArt {

enum class Indicator { MAX, MIN, HOLD, RH, tD, C, F, C2, F2, AutoOff, lbt, REC, SubPoint };
constexpr int kIndicatorCount = 13;

// The meter's keys, as the front draws a cap for each.
enum class KeyCap { Power, MaxMin, REL, HOLD, TT, CF };

constexpr int kFrontWidth = 189;
constexpr int kFrontHeight = 531;
constexpr int kMainDigitWidth = 24;
constexpr int kMainDigitHeight = 45;
constexpr int kSubDigitWidth = 15;
constexpr int kSubDigitHeight = 25;

// The glass of the display: every display picture is painted on this colour.
QColor LcdColor();

QPixmap Front();
// Index 0 to 9 the digit, 10 the minus sign, 11 blank; anything else is blank too.
QPixmap MainDigit(int index);
QPixmap SubDigit(int index);
QPixmap IndicatorPicture(Indicator indicator);
QPixmap MainPointPicture();
QPixmap SubPointPicture();

// Places on the front, in the front's pixels.
QRect MainDigitPlace(int position);  // 0 = sign position, 1 to 4 the digits
QRect SubDigitPlace(int position);   // 0 to 3
QRect MainPointPlace();
QRect SubPointPlace();
QRect IndicatorPlace(Indicator indicator);
QRect KeyPlace(KeyCap key);

}  // namespace PanelArt
