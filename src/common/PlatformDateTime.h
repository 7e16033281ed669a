#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>

// The platform date-time scale: a double of days since 30/12/1899, the fraction being
// the time of day. Used across the plug-in boundary and in the variables' arithmetic.
namespace PlatformDateTime
{
QDate epoch(); // 30/12/1899

double fromDate(const QDate &date);
double fromTime(const QTime &time);
double fromDateTime(const QDateTime &dateTime);

// Negative values count days backwards; the fraction is always the time of day
// (as with the platform: -1.25 is 29/12/1899 06:00).
QDate toDate(double value);
QTime toTime(double value);
QDateTime toDateTime(double value);

// Time encode of the platform: raises "Invalid argument to time encode" outside
// 0..23, 0..59, 0..59, 0..999.
double encodeTime(int hour, int minute, int second, int msec = 0);
} // namespace PlatformDateTime
