#pragma once
// The painting code behind the panel's pictures (PanelArt.h), run at build time.
#include <QPixmap>

#include "PanelArt.h"

namespace PanelArt::Drawing {

QPixmap Front();
QPixmap MainDigit(int index);
QPixmap SubDigit(int index);
QPixmap IndicatorPicture(Indicator indicator);
QPixmap MainPointPicture();
QPixmap SubPointPicture();

}  // namespace PanelArt::Drawing
