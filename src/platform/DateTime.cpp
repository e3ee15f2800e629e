#include "DateTime.h"

// Epoch of TDateTime: 1899-12-30 00:00 local time.
TDateTime DateTimeFromQt(const QDateTime& dt) {
  const QDateTime local = dt.toLocalTime();
  const qint64 days = QDate(1899, 12, 30).daysTo(local.date());
  return static_cast<double>(days) + local.time().msecsSinceStartOfDay() / 86400000.0;
}
