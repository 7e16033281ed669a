#pragma once
#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// The user's regional settings, from QLocale() (the system locale unless a test sets
// QLocale::setDefault). Qt's own date patterns and QLocale::toDate/toTime are never
// used for the variables' texts: dates and times are built from and parsed into fields.
// Numbers never carry a group separator, and parsing never accepts one.
namespace Regional
{

// QLocale().decimalPoint()
QChar decimalSeparator();
// First character of dateFormat(ShortFormat) that is not a letter, digit or quote, when it
// is '/', '.' or '-'; otherwise '/'.
QChar dateSeparator();
// The same from timeFormat(LongFormat); otherwise ':'.
QChar timeSeparator();

// dd·MM·yyyy or dd·MM (· the date separator).
QString formatDate(const QDate &date, bool withYear);
// Day and month only, for values that hold no valid date (e.g. 31/02 read from a block).
QString formatDayMonth(int day, int month);
// HH·mm·ss or HH·mm (· the time separator).
QString formatTime(const QTime &time, bool withSeconds);
QString formatTime(int hour, int minute, int second, bool withSeconds);

// Trimmed; two or three numeric fields split at the date separator ('/' always accepted),
// day-month-year; day and month of one or two digits; year of four digits, or two digits
// meaning 2000 + yy; no year means the current year. Checked with QDate.
std::optional<QDate> parseDate(const QString &text);
// Whether the text names a year (three fields); meaningful only when parseDate succeeds.
bool dateTextHasYear(const QString &text);
// H·mm or H·mm·ss, one or two digits each (':' always accepted), a valid time of day.
std::optional<QTime> parseTime(const QString &text);

// Trimmed; optional sign and decimal digits only; fits in 64 bits.
std::optional<qint64> parseInteger(const QString &text);

// Trimmed; optional sign, digits, optional `decimalSep` and digits, optional exponent.
// The result must be finite and within single-precision range. No group separator.
std::optional<float> parseFloat(const QString &text, QChar decimalSep);
// parseFloat with decimalSeparator().
std::optional<float> parseFloat(const QString &text);

// Fixed notation with exactly `decimals` digits after the user's decimal separator,
// at least one digit before it, rounded; no group separator. decimals 0: a whole number.
QString formatFixed(double value, int decimals);
// General format with at most `significantDigits` significant digits, the user's decimal
// separator, no group separator (used for range messages).
QString formatGeneral(double value, int significantDigits = 15);

} // namespace Regional
