/*
 * Turns list cells into graph input for the list-to-graph conversion: the time span and step, the
 * kind of each value cell, and a Y range widened around the values added.
 */
#include "ListGraphing.h"

#include <cmath>
#include <exception>

#include "NumberFormat.h"

namespace {
constexpr int kDateColumn = 1;
constexpr int kTimeColumn = 2;

TDateTime RowTime(const ListCellText& cell, int row) {
  return StrToDateTime(cell(kDateColumn, row) + QLatin1Char(' ') + cell(kTimeColumn, row));
}

// The margin is worked out in single precision, as the extremes are held.
float Margin(float extreme) {
  // For an extreme of 50 the margin is 15, so the range top is 65. For -20 the margin is 12 and
  // the bottom is -32.
  return static_cast<float>(std::fabs(static_cast<double>(extreme)) * 0.1 + 10.0);
}
}  // namespace

ListTimes ReadListTimes(const ListCellText& cell, int n,
                        const std::function<void(const QString&)>& showError) {
  ListTimes times;
  try {
    times.Start = RowTime(cell, 1);
    times.End = RowTime(cell, n);
  } catch (const std::exception& e) {
    showError(QString::fromStdString(e.what()));
  }
  // With row 1 at day 0, row 4 at day 1 and n = 4, the step is 0.25. Points 0 to 3 then fall at 0,
  // 0.25, 0.5 and 0.75. With no rows the step is 0.
  times.Step = n > 0 ? std::fabs(times.End - times.Start) / n : 0.0;
  return times;
}

ListValue ReadListValue(const QString& cell) {
  if (cell == QLatin1String("OL")) return {ListValue::Null, 0.0f};
  double value;
  try {
    value = StrToFloat(cell);
  } catch (const EConvertError&) {
    return {ListValue::Skip, 0.0f};
  }
  // Beyond single precision the point would become infinite and the Y range with it.
  const float single = static_cast<float>(value);
  if (!std::isfinite(single)) return {ListValue::Skip, 0.0f};
  return {ListValue::Number, single};
}

void YExtremes::Add(float value) {
  any_ = true;
  if (value > largest_) largest_ = value;
  if (value < smallest_) smallest_ = value;
}

double YExtremes::RangeMax() const {
  if (!any_) return 100.0;
  return static_cast<double>(largest_) + Margin(largest_);
}

double YExtremes::RangeMin() const {
  if (!any_) return -30.0;
  return static_cast<double>(smallest_) - Margin(smallest_);
}
