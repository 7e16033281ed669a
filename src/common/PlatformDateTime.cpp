#include "PlatformDateTime.h"

#include "UserError.h"

#include <cmath>

namespace
{
constexpr double msPerDay = 86400000.0;
// Far beyond any QDate, and small enough to convert to an integer without overflow.
constexpr double maxDays = 1e11;

bool inRange(double value)
{
    return std::isfinite(value) && std::fabs(value) < maxDays;
}
} // namespace

namespace PlatformDateTime
{

QDate epoch()
{
    return QDate(1899, 12, 30);
}

double fromDate(const QDate &date)
{
    return date.isValid() ? static_cast<double>(epoch().daysTo(date)) : 0.0;
}

double fromTime(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / msPerDay : 0.0;
}

double fromDateTime(const QDateTime &dateTime)
{
    const double days = fromDate(dateTime.date());
    const double frac = fromTime(dateTime.time());
    // Before the epoch the integer part counts backwards but the fraction is still the time of day.
    return days < 0 ? days - frac : days + frac;
}

QDate toDate(double value)
{
    if (!inRange(value)) return {};
    return epoch().addDays(static_cast<qint64>(std::trunc(value)));
}

QTime toTime(double value)
{
    if (!std::isfinite(value)) return {};
    double frac = std::fabs(value - std::trunc(value));
    qint64 ms = std::llround(frac * msPerDay);
    if (ms >= static_cast<qint64>(msPerDay)) ms = static_cast<qint64>(msPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime toDateTime(double value)
{
    // Built from date and time fields: adding milliseconds to local midnight goes wrong on a day
    // whose clocks change at midnight. Rounding to the millisecond may carry into the next day.
    if (!inRange(value)) return {};
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * msPerDay);
    QDate date = epoch().addDays(static_cast<qint64>(whole));
    if (ms >= static_cast<qint64>(msPerDay)) {
        date = date.addDays(1);
        ms -= static_cast<qint64>(msPerDay);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double encodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw UserError(QStringLiteral("Invalid argument to time encode"));
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / msPerDay;
}

} // namespace PlatformDateTime
