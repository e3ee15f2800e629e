#pragma once
// Turning a list's rows into graph points: the times at the list's first and last row, the even
// step between points, what a value cell gives, and the Y range the values call for.
#include <QString>
#include <functional>

#include "DateTime.h"

// The text of a list cell: column, row.
using ListCellText = std::function<QString(int col, int row)>;

struct ListTimes {
  TDateTime Start = 0;  // row 1's date and time; 0 when it could not be read
  TDateTime End = 0;    // row n's; 0 when it, or row 1's, could not be read
  double Step = 0;      // days between two points: |End - Start| / n

  // The time of point `index` (from 0), reckoned from the start each time: a step added per point
  // drifts by a millisecond within a few thousand points.
  TDateTime PointTime(int index) const { return Start + index * Step; }
};

// Reads the times of rows 1 and n (DATE, a blank, TIME). A time that cannot be read shows the
// conversion's message through `showError` and stays 0; after a failure at row 1 row n is not
// tried. `n` is the number of data rows.
ListTimes ReadListTimes(const ListCellText& cell, int n,
                        const std::function<void(const QString&)>& showError);

// What a value cell gives a point.
struct ListValue {
  enum Kind { Null, Number, Skip } What;
  float Value;  // the number, for Number
};
// "OL" is an overload (the chart's null value); a number in the locale's form is its value; any
// other text, and a number too large for single precision, leaves the point as it is.
ListValue ReadListValue(const QString& cell);

// The Y range of the values read: the extremes widened by a tenth of their size and 10 more, or
// -30 to 100 when no value was read.
class YExtremes {
 public:
  void Add(float value);
  bool Any() const { return any_; }
  double RangeMin() const;
  double RangeMax() const;

 private:
  bool any_ = false;
  float largest_ = -99999.0f;
  float smallest_ = 99999.0f;
};
