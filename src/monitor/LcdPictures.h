#pragma once
// The display-digit pictures the program loads at start-up by their resource names: "LCDM0" to
// "LCDM11" for the main display (24 x 45) and "LCDSS0" to "LCDSS11" for the sub display (15 x 25);
// index 10 is the minus sign, 11 blank.
#include <QPixmap>
#include <QString>

#include "SharedRecords.h"

// The picture of one resource name; a null picture for a name that is not one of them.
QPixmap LoadLcdBitmap(const QString& resourceName);

// Fills LcdImages.MainDigits and SubDigits from their resources.
void LoadLcdImages(TLcdImages& images);
// Releases every picture (the shutdown's last step before the program ends).
void FreeLcdImages(TLcdImages& images);
