#pragma once
// Numbers as text and back, with the user's locale's decimal separator (LocaleFormats.h).
#include <QString>

#include "Errors.h"

enum TFloatFormat { ffFixed };
// Fixed notation with `digits` decimals (0..18), rounded half away from zero to at most `precision`
// significant digits (1..18), with the locale's decimal separator; a value with more than
// `precision` integer digits is written in scientific notation instead.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// Parsing; each raises EConvertError on failure.
int StrToInt(const QString& text);       // decimal, or hex after 0x / 0X / $; 32-bit
double StrToFloat(const QString& text);  // the locale's decimal separator
