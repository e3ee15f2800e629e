#pragma once
// Calendar date and time without a time zone, as the meter's clock and its records hold them.
#include <cstdint>

namespace kv527sim {

struct CivilTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Seconds since 2000-01-01 00:00:00 of a civil time, and back.
int64_t ToSeconds(const CivilTime& t);
CivilTime FromSeconds(int64_t seconds);
// True when the date exists and the time lies within the day.
bool IsValid(const CivilTime& t);
// The computer's local time now.
CivilTime LocalNow();

}  // namespace kv527sim
