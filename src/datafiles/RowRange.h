#pragma once
// The range of the exports and of table printing: "&All", or "&Select" from ... to ... in the range
// dialog. Row (point) numbers count from 1.
#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

struct RowRange {
  int64_t From = 1;
  int64_t To = 0;
  int64_t Count() const { return To >= From ? To - From + 1 : 0; }
};

// "&Select": both texts as integers (decimal, or hexadecimal after $ or 0x; EConvertError when one
// is none), their absolute values, the smaller first, the upper end cut to `upperLimit`, and 0
// counted as 1. The absolute value of the most negative int is taken in 64 bits, so the range
// never wraps into negative or enormous numbers.
RowRange SelectedRange(const QString& fromText, const QString& toText, int upperLimit);

// The range dialog with `caption`, "1" and `allTo` in its edits: "&All" gives 1 to `allTo`,
// "&Select" the range above. Nothing when it is not ended with OK, or when a text is no integer
// (then after the message "invalid integer"). `owner` owns the dialog while it is open.
std::optional<RowRange> TakeRange(QWidget* owner, const QString& caption, int allTo, int upperLimit);
