/*
 * Formats and parses the variables' numbers, dates and times by the user's locale, taking only the
 * decimal point and the date and time separators from QLocale. Dates and times are split into
 * fields; each field is checked as ASCII digits and the result is then validated by QDate or
 * QTime. Numbers are checked character by character before conversion, and output from
 * QString::number gets the locale's point in place of '.'.
 */
#include "Regional.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
bool isAsciiDigits(QStringView text)
{
    // Empty is rejected, so the empty field between two adjacent separators fails; only '0' to '9'
    // count, not digits of other scripts.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Separator taken from a Qt pattern: its first character that is not a letter, digit or quote.
QChar patternSeparator(const QString &pattern, QStringView allowed, QChar fallback)
{
    // With "dd.MM.yyyy" this gives '.'; with "d MMM yyyy" the first candidate is a space, which is
    // not in allowed, so the fallback comes back rather than a later character.
    for (QChar c : pattern) {
        if (c.isLetterOrNumber() || c == u'\'' || c == u'"') continue;
        return allowed.contains(c) ? c : fallback;
    }
    return fallback;
}

// Splits at the locale's separator or the always-accepted one.
QStringList splitFields(const QString &text, QChar localeSep, QChar alwaysSep)
{
    QStringList fields;
    QString current;
    for (QChar c : text) {
        // Either separator ends a field; "12/" yields "12" and an empty last field, which the
        // callers then reject.
        if (c == localeSep || c == alwaysSep) {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current;
    return fields;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "-0,00" would suggest a negative value that rounds to nothing.
QString dropNegativeZero(const QString &text)
{
    if (!text.startsWith(u'-')) return text;
    // Runs before '.' is swapped for the locale's point and looks only for a non-zero digit:
    // "-0.00" loses its sign, "-0.01" keeps it, and any exponent keeps the text as it is.
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c != u'0') return text;
        if (c == u'e' || c == u'E') return text;
    }
    return text.mid(1);
}

QString withDecimalSeparator(QString text)
{
    const QChar sep = Regional::decimalSeparator();
    if (sep != u'.') text.replace(u'.', sep);
    return text;
}
} // namespace

namespace Regional
{

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // decimalPoint() is a string; its first character is used, or '.' when it is empty.
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

QChar dateSeparator()
{
    return patternSeparator(QLocale().dateFormat(QLocale::ShortFormat), u"/.-", u'/');
}

QChar timeSeparator()
{
    return patternSeparator(QLocale().timeFormat(QLocale::LongFormat), u":.", u':');
}

QString formatDate(const QDate &date, bool withYear)
{
    if (!date.isValid()) return {};
    QString text = formatDayMonth(date.day(), date.month());
    if (withYear) {
        const int year = date.year();
        text += dateSeparator();
        // A year before 1 is shown with a sign and four padded digits: -44 gives "-0044".
        if (year < 0) text += u'-';
        text += QStringLiteral("%1").arg(std::abs(year), 4, 10, QLatin1Char('0'));
    }
    return text;
}

QString formatDayMonth(int day, int month)
{
    return twoDigits(day) + dateSeparator() + twoDigits(month);
}

QString formatTime(const QTime &time, bool withSeconds)
{
    if (!time.isValid()) return {};
    return formatTime(time.hour(), time.minute(), time.second(), withSeconds);
}

QString formatTime(int hour, int minute, int second, bool withSeconds)
{
    const QChar sep = timeSeparator();
    QString text = twoDigits(hour) + sep + twoDigits(minute);
    if (withSeconds) text += sep + twoDigits(second);
    return text;
}

// A two-digit year falls in the century window that starts 50 years before the current one:
// "99" is 1999 and "30" is 2030 in 2026.
static int twoDigitYear(int yy, int currentYear)
{
    const int pivot = currentYear - 50;
    // Rounds the pivot down to its century and adds yy; in 2026 the pivot is 1976, so "76" stays
    // 1976 and "75" moves on to 2075.
    int year = pivot - pivot % 100 + yy;
    if (year < pivot) year += 100;
    return year;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QStringList fields = splitFields(text.trimmed(), dateSeparator(), u'/');
    if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
    for (const QString &f : fields)
        if (!isAsciiDigits(f)) return std::nullopt;
    // Day and month take at most two digits each; the year, checked below, takes exactly two or
    // four.
    if (fields[0].size() > 2 || fields[1].size() > 2) return std::nullopt;
    const int day = fields[0].toInt();
    const int month = fields[1].toInt();
    // The current year is both the default year and the base of the two-digit window.
    int year = QDate::currentDate().year();
    if (fields.size() == 3) {
        const QString &y = fields[2];
        if (y.size() == 4)
            year = y.toInt();
        else if (y.size() == 2)
            year = twoDigitYear(y.toInt(), year);
        else
            return std::nullopt;
    }
    if (!QDate::isValid(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

bool dateTextHasYear(const QString &text)
{
    return splitFields(text.trimmed(), dateSeparator(), u'/').size() == 3;
}

std::optional<QTime> parseTime(const QString &text)
{
    const QStringList fields = splitFields(text.trimmed(), timeSeparator(), u':');
    if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
    for (const QString &f : fields)
        if (!isAsciiDigits(f) || f.size() > 2) return std::nullopt;
    const int hour = fields[0].toInt();
    const int minute = fields[1].toInt();
    const int second = fields.size() == 3 ? fields[2].toInt() : 0;
    if (!QTime::isValid(hour, minute, second)) return std::nullopt;
    return QTime(hour, minute, second);
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    QStringView digits(t);
    // The sign is skipped only for the digit check; the whole text, sign included, goes to the
    // conversion, whose ok flag turns a value beyond 64 bits into nullopt.
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) digits = digits.mid(1);
    if (!isAsciiDigits(digits)) return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLatin1().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<float> parseFloat(const QString &text, QChar decimalSep)
{
    const QString t = text.trimmed();
    QByteArray plain; // the text with '.' as its point, for a locale-independent conversion
    plain.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digitsFrom = [&](qsizetype &pos) {
        const qsizetype start = pos;
        while (pos < n && t.at(pos) >= u'0' && t.at(pos) <= u'9')
            plain += static_cast<char>(t.at(pos++).unicode());
        return pos - start;
    };
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-')) plain += static_cast<char>(t.at(i++).unicode());
    qsizetype mantissaDigits = digitsFrom(i);
    if (i < n && t.at(i) == decimalSep) {
        plain += '.';
        ++i;
        mantissaDigits += digitsFrom(i);
    }
    // Digits on either side of the point count, so "5." and ".5" pass while a lone point or sign
    // does not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        plain += 'e';
        ++i;
        if (i < n && (t.at(i) == u'+' || t.at(i) == u'-')) plain += static_cast<char>(t.at(i++).unicode());
        // An exponent needs at least one digit: "1e" and "1e+" fail.
        if (digitsFrom(i) == 0) return std::nullopt;
    }
    // Any character left over fails, such as the '.' of "1.5" when decimalSep is ','.
    if (i != n) return std::nullopt;

    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // Anything that rounds to the largest float is still in range; the halfway point to 2^128 is not.
    constexpr double maxFloat = std::numeric_limits<float>::max();
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // The largest float is 2^128 - 2^104, so values between it and this limit are clamped to it
    // instead of refused.
    if (std::fabs(value) >= limit) return std::nullopt;
    if (std::fabs(value) > maxFloat) return static_cast<float>(value < 0 ? -maxFloat : maxFloat);
    return static_cast<float>(value);
}

std::optional<float> parseFloat(const QString &text)
{
    return parseFloat(text, decimalSeparator());
}

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) return QString::number(value);
    // Negative decimals count as 0. With a ',' locale, -0.004 at 2 decimals becomes "-0.00", then
    // "0.00", then "0,00".
    return withDecimalSeparator(dropNegativeZero(QString::number(value, 'f', std::max(decimals, 0))));
}

QString formatGeneral(double value, int significantDigits)
{
    if (!std::isfinite(value)) return QString::number(value);
    return withDecimalSeparator(
        dropNegativeZero(QString::number(value, 'g', std::max(significantDigits, 1))));
}

} // namespace Regional
