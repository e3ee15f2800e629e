/*
 * Computes the dew-point test panel's three figures from its two entries and writes them into its
 * result boxes.
 */
#include "UTest.h"

#include <QLineEdit>
#include <cmath>

#include "NumberFormat.h"

DewPointTestValues DewPointTest(const QString& temperature, const QString& humidity) {
  const long long n = StrToInt(temperature);
  if (28 - n == 0) throw EDivByZero();
  // Integer division that drops any remainder: a temperature of 20 gives 2990 / 8 = 373.
  const long long k = 2990 / (28 - n);
  const double t = StrToFloat(temperature);
  const double h = StrToFloat(humidity);
  const float alpha = static_cast<float>(std::log(h / 100.0) + 17.27 * t / (t + 237.7));
  // At 100% humidity the logarithm is 0, so 20 degrees gives alpha 1.340 and a dew point of
  // 20.000.
  const float td = static_cast<float>(237.7 * alpha / (17.27 - alpha));
  return {FloatToStrF(alpha, ffFixed, 7, 3), FloatToStrF(td, ffFixed, 7, 3), QString::number(k)};
}

void Edit1Change(QLineEdit& Edit1, QLineEdit& Edit2, QLineEdit& Edit3, QLineEdit& Edit4, QLineEdit& Edit5) {
  const DewPointTestValues v = DewPointTest(Edit1.text(), Edit2.text());
  Edit3.setText(v.Alpha);
  Edit4.setText(v.Dew);
  Edit5.setText(v.K);
}
