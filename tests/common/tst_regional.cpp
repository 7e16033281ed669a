/*
 * Checks how Regional formats and parses numbers, dates and times under several QLocale defaults,
 * using Qt Test data-driven slots. Each *_data slot builds named rows, and its partner slot
 * fetches them, switches the default locale through useLocale, then calls Regional and compares. A
 * result passed as an invalid QDate or QTime, or a false ok column, means the text must be refused
 * (an empty optional). cleanup puts pt_BR back after every test, so a locale set by one test does
 * not reach the next.
 */
#include "TestMain.h"
#include "common/Regional.h"

#include <QDate>
#include <QTest>
#include <limits>

// Regional settings helper under several locales: each row names the locale it runs under.
class TestRegional : public QObject
{
    Q_OBJECT

private:
    // Regional's results here follow the process-wide QLocale default, so this switch changes
    // every later Regional call until cleanup or the next switch.
    static void useLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }

private Q_SLOTS:
    // numberFormats sets no locale and expects comma decimals, so it relies on this pt_BR reset.
    void cleanup() { useLocale(QStringLiteral("pt_BR")); }

    void separators_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QChar>("date");
        QTest::addColumn<QChar>("time");
        // Every row gives the decimal, date and time separators Regional should take from that
        // locale.
        QTest::newRow("pt_BR") << "pt_BR" << QChar(u',') << QChar(u'/') << QChar(u':');
        QTest::newRow("en_US") << "en_US" << QChar(u'.') << QChar(u'/') << QChar(u':');
        QTest::newRow("de_DE") << "de_DE" << QChar(u',') << QChar(u'.') << QChar(u':');
        // "d MMM yyyy": the first separator is a blank, so the default applies.
        QTest::newRow("C") << "C" << QChar(u'.') << QChar(u'/') << QChar(u':');
        // fi_FI is the only row whose time separator is not a colon, and the fi_FI rows of
        // parseTime and dateRoundTrip depend on it.
        QTest::newRow("fi_FI") << "fi_FI" << QChar(u',') << QChar(u'.') << QChar(u'.');
    }
    void separators()
    {
        QFETCH(QString, locale);
        QFETCH(QChar, decimal);
        QFETCH(QChar, date);
        QFETCH(QChar, time);
        useLocale(locale);
        // Each separator is checked on its own, so a locale can mix them, as de_DE does with ','
        // for decimals and '.' for dates.
        QCOMPARE(Regional::decimalSeparator(), decimal);
        QCOMPARE(Regional::dateSeparator(), date);
        QCOMPARE(Regional::timeSeparator(), time);
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dayMonth");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shortTime");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("general");
        QTest::newRow("pt_BR") << "pt_BR"
                               << "05/03/2024"
                               << "05/03"
                               << "08:05:09"
                               << "08:05"
                               << "1234567,50"
                               << "0,5";
        // en_US still expects the day before the month, so only the separators follow the locale,
        // not the field order.
        QTest::newRow("en_US") << "en_US"
                               << "05/03/2024"
                               << "05/03"
                               << "08:05:09"
                               << "08:05"
                               << "1234567.50"
                               << "0.5";
        QTest::newRow("de_DE") << "de_DE"
                               << "05.03.2024"
                               << "05.03"
                               << "08:05:09"
                               << "08:05"
                               << "1234567,50"
                               << "0,5";
        // The C locale gives the same text as en_US, with '.' for decimals and '/' for dates.
        QTest::newRow("C") << "C"
                           << "05/03/2024"
                           << "05/03"
                           << "08:05:09"
                           << "08:05"
                           << "1234567.50"
                           << "0.5";
    }
    void formatting()
    {
        QFETCH(QString, locale);
        useLocale(locale);
        // The flag chooses between the full date and the day/month form, and formatDayMonth must
        // give the same day/month text as the short form.
        QTEST(Regional::formatDate(QDate(2024, 3, 5), true), "date");
        QTEST(Regional::formatDate(QDate(2024, 3, 5), false), "dayMonth");
        QTEST(Regional::formatDayMonth(5, 3), "dayMonth");
        // Hours, minutes and seconds are zero-padded to two digits on a 24-hour clock, and the
        // hour/minute/second overload must match the QTime one.
        QTEST(Regional::formatTime(QTime(8, 5, 9), true), "time");
        QTEST(Regional::formatTime(QTime(8, 5, 9), false), "shortTime");
        QTEST(Regional::formatTime(8, 5, 9, true), "time");
        // The fixed form gives exactly the requested decimals, and no locale adds group separators
        // to it.
        QTEST(Regional::formatFixed(1234567.5, 2), "fixed");
        QTEST(Regional::formatGeneral(0.5), "general");
        // Never a group separator.
        QCOMPARE(Regional::formatGeneral(1234567.0), QStringLiteral("1234567"));
        // With zero digits no decimal separator appears, and the minus sign comes first.
        QCOMPARE(Regional::formatFixed(-1234567.0, 0), QStringLiteral("-1234567"));
    }

    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("expected");
        // All rows run under the pt_BR default, so the decimal separator is ','; digits means
        // decimals for fixed and significant digits for general.
        QTest::newRow("fixedRounds") << 2.346 << 2 << true << "2,35";
        QTest::newRow("fixedPads") << 5.0 << 3 << true << "5,000";
        QTest::newRow("fixedLeadingZero") << 0.05 << 2 << true << "0,05";
        QTest::newRow("fixedNegative") << -0.05 << 2 << true << "-0,05";
        // Rounding -0.001 to two decimals gives zero, and the expected text has no minus sign.
        QTest::newRow("fixedNoNegativeZero") << -0.001 << 2 << true << "0,00";
        QTest::newRow("fixedWhole") << 12.0 << 0 << true << "12";
        QTest::newRow("generalWhole") << 100.0 << 15 << false << "100";
        // 1/3 with seven significant digits keeps seven threes after the leading zero.
        QTest::newRow("generalDigits") << 1.0 / 3 << 7 << false << "0,3333333";
        // Past the digit limit, general switches to exponent form with a signed exponent.
        QTest::newRow("generalLarge") << 1e20 << 15 << false << "1e+20";
        // The exponent is padded to two digits, while the mantissa still uses the locale's comma.
        QTest::newRow("generalSmall") << -1.5e-7 << 15 << false << "-1,5e-07";
        // A negative zero prints as plain "0".
        QTest::newRow("generalNegativeZero") << -0.0 << 15 << false << "0";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(bool, fixed);
        QTEST(fixed ? Regional::formatFixed(value, digits) : Regional::formatGeneral(value, digits),
              "expected");
    }

    void parseDate_data()
    {
        // Read once when the rows are built, so the two-digit-year and no-year rows change with
        // the current year.
        const int thisYear = QDate::currentDate().year();
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        QTest::addColumn<bool>("hasYear");
        // The same rows run under all four locales, with '/' even under de_DE, so '/' is accepted
        // alongside each locale's own date separator.
        for (const char *loc : {"pt_BR", "en_US", "de_DE", "C"}) {
            const QString l = QString::fromLatin1(loc);
            // Names the row "<locale>_<name>", fills the locale column and returns the row so the
            // caller can stream the remaining columns.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s_%s", loc, name) << l;
            };
            row("full") << "05/03/2024" << QDate(2024, 3, 5) << true;
            row("oneDigit") << "5/3/2024" << QDate(2024, 3, 5) << true;
            row("trimmed") << "  05/03/2024 " << QDate(2024, 3, 5) << true;
            row("twoDigitYear") << "05/03/24" << QDate(2024, 3, 5) << true;
            // Two digits: the century window of 50 years before the current one.
            const int pivot = thisYear - 50;
            // Maps two digits into the hundred years starting at pivot; when pivot ends in 75, 99
            // stays in pivot's century while 00 gets 100 added and lands in the next century.
            auto window = [&](int yy) { return pivot - pivot % 100 + yy + (pivot % 100 > yy ? 100 : 0); };
            row("twoDigitYear99") << "1/2/99" << QDate(window(99), 2, 1) << true;
            row("twoDigitYear00") << "1/2/00" << QDate(window(0), 2, 1) << true;
            // The pivot's own last two digits map back to the pivot year, the low end of the
            // window.
            row("twoDigitYearPivot") << QStringLiteral("1/2/%1").arg(pivot % 100, 2, 10, QLatin1Char('0'))
                                     << QDate(pivot, 2, 1) << true;
            // The digits just below the pivot's, (pivot + 99) % 100, map to the high end, pivot +
            // 99.
            row("twoDigitYearBeforePivot")
                << QStringLiteral("1/2/%1").arg((pivot + 99) % 100, 2, 10, QLatin1Char('0'))
                << QDate(pivot + 99, 2, 1) << true;
            // Without a year field the current year is used, and dateTextHasYear reports false.
            row("noYear") << "05/03" << QDate(thisYear, 3, 5) << false;
            row("leapDay") << "29/02/2024" << QDate(2024, 2, 29) << true;
            // Each refused row is well shaped but names no real date, as 29 February in a non-leap
            // year or a zero day does.
            row("notLeap") << "29/02/2023" << QDate() << true;
            row("day31Feb") << "31/02/2024" << QDate() << true;
            row("month13") << "01/13/2024" << QDate() << true;
            row("dayZero") << "00/01/2024" << QDate() << true;
            // A year has two or four digits and a day at most two, so three digits are refused
            // even when the value would fit.
            row("threeDigitYear") << "01/01/024" << QDate() << true;
            row("threeDigitDay") << "001/01/2024" << QDate() << true;
            // Only two or three fields are accepted; the hasYear value on refused rows is never
            // read.
            row("oneField") << "05" << QDate() << false;
            row("fourFields") << "01/02/2024/5" << QDate() << false;
            row("letters") << "a5/03/2024" << QDate() << true;
            // Fields are bare digits, so a leading sign is refused just like a letter.
            row("signed") << "+5/03/2024" << QDate() << true;
            row("empty") << "" << QDate() << false;
            row("emptyField") << "05//2024" << QDate() << true;
        }
        // The locale's own separator is accepted too, here de_DE's '.'.
        QTest::newRow("de_DE_localeSeparator") << "de_DE"
                                               << "05.03.2024" << QDate(2024, 3, 5) << true;
        // Under pt_BR neither '.' nor '-' separates date fields.
        QTest::newRow("pt_BR_otherSeparator") << "pt_BR"
                                              << "05.03.2024" << QDate() << false;
        QTest::newRow("pt_BR_dash") << "pt_BR"
                                    << "05-03-2024" << QDate() << false;
    }
    void parseDate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        useLocale(locale);
        const std::optional<QDate> parsed = Regional::parseDate(text);
        // An invalid expected date means refusal, so presence must match validity before any value
        // is compared.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // Checked only for accepted text, since refused rows carry no meaningful hasYear.
            QTEST(Regional::dateTextHasYear(text), "hasYear");
        }
    }

    void dateRoundTrip_data()
    {
        QTest::addColumn<QString>("locale");
        // fi_FI is added here so the time round trip also covers a '.' time separator.
        for (const char *loc : {"pt_BR", "en_US", "de_DE", "C", "fi_FI"})
            QTest::newRow(loc) << QString::fromLatin1(loc);
    }
    void dateRoundTrip()
    {
        QFETCH(QString, locale);
        useLocale(locale);
        const QDate d(1999, 12, 31);
        // Full date and full time text must parse back to the same value under each locale's
        // separators.
        QCOMPARE(Regional::parseDate(Regional::formatDate(d, true)), std::optional<QDate>(d));
        const QTime t(23, 59, 58);
        QCOMPARE(Regional::parseTime(Regional::formatTime(t, true)), std::optional<QTime>(t));
        // -0.125 is exact in float and double, so an exact comparison holds after formatting and
        // parsing.
        QCOMPARE(Regional::parseFloat(Regional::formatGeneral(-0.125)), std::optional<float>(-0.125f));
    }

    void parseTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: refused
        for (const char *loc : {"pt_BR", "en_US", "de_DE", "C"}) {
            const QString l = QString::fromLatin1(loc);
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s_%s", loc, name) << l;
            };
            // The same rows run under four locales whose time separator is ':'.
            row("hourMinute") << "08:00" << QTime(8, 0);
            row("oneDigits") << "8:5" << QTime(8, 5);
            row("seconds") << " 23:59:59 " << QTime(23, 59, 59);
            // Hours run 0–23 and minutes and seconds 0–59; values at the limit are refused, not
            // wrapped.
            row("hour24") << "24:00" << QTime();
            row("minute60") << "8:60" << QTime();
            row("second60") << "8:00:60" << QTime();
            // Each field takes one or two digits; three digits are refused even with a leading
            // zero.
            row("threeDigits") << "008:00" << QTime();
            // A time needs two or three fields, so an hour alone and four fields are refused.
            row("hourOnly") << "8" << QTime();
            row("fourFields") << "1:2:3:4" << QTime();
            row("negative") << "-1:00" << QTime();
            // Trailing text such as an AM/PM marker is refused, since the parser reads 24-hour
            // text only.
            row("amPm") << "8:00 AM" << QTime();
        }
        // fi_FI's own '.' separator is accepted, and so is ':' in the next row.
        QTest::newRow("fi_FI_localeSeparator") << "fi_FI"
                                               << "8.05" << QTime(8, 5);
        QTest::newRow("fi_FI_colon") << "fi_FI"
                                     << "8:05:01" << QTime(8, 5, 1);
        // Under pt_BR, whose time separator is ':', a '.' is refused.
        QTest::newRow("pt_BR_dot") << "pt_BR"
                                   << "8.05" << QTime();
    }
    void parseTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        useLocale(locale);
        const std::optional<QTime> parsed = Regional::parseTime(text);
        // Presence must match validity; the value is compared only for accepted text.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) QCOMPARE(*parsed, expected);
    }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "12" << true << qint64(12);
        QTest::newRow("plus") << "+12" << true << qint64(12);
        QTest::newRow("minus") << "-12" << true << qint64(-12);
        QTest::newRow("blanks") << " \t7 " << true << qint64(7);
        // Both qint64 limits parse exactly, and one past the maximum in the next row is refused.
        QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        // No locale lets grouping through: '.', ',' and a blank inside the digits all cause
        // refusal.
        QTest::newRow("dotGroup") << "1.000" << false << qint64(0);
        QTest::newRow("commaGroup") << "1,000" << false << qint64(0);
        QTest::newRow("blankGroup") << "1 000" << false << qint64(0);
        QTest::newRow("signOnly") << "-" << false << qint64(0);
        QTest::newRow("doubleSign") << "--1" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // Only plain signed decimal digits are accepted, so hex prefixes and exponents are
        // refused.
        QTest::newRow("hex") << "0x10" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        // A single non-ASCII digit is refused.
        QTest::newRow("arabicDigit") << QString(QChar(0x0663)) << false << qint64(0);
    }
    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        // Integer parsing does not depend on the locale, so each row is checked under all four
        // within one run.
        for (const char *loc : {"pt_BR", "en_US", "de_DE", "C"}) {
            useLocale(QString::fromLatin1(loc));
            const std::optional<qint64> parsed = Regional::parseInteger(text);
            QCOMPARE(parsed.has_value(), ok);
            if (ok) QCOMPARE(*parsed, expected);
        }
    }

    void parseFloat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("expected");
        const float fmax = std::numeric_limits<float>::max();
        QTest::newRow("pt_BR_comma") << "pt_BR"
                                     << "0,5" << true << 0.5f;
        // Under pt_BR '.' is not the decimal separator, so "0.5" is refused, and grouped text in
        // the next row is refused too.
        QTest::newRow("pt_BR_dotIsGroup") << "pt_BR"
                                          << "0.5" << false << 0.f;
        QTest::newRow("pt_BR_grouped") << "pt_BR"
                                       << "1.000,5" << false << 0.f;
        // The exponent form is accepted with the locale's comma in the mantissa.
        QTest::newRow("pt_BR_exponent") << "pt_BR"
                                        << "-1,5e-3" << true << -1.5e-3f;
        QTest::newRow("de_DE_comma") << "de_DE"
                                     << " 2,25 " << true << 2.25f;
        QTest::newRow("de_DE_dotIsGroup") << "de_DE"
                                          << "1.5" << false << 0.f;
        QTest::newRow("en_US_dot") << "en_US"
                                   << "0.5" << true << 0.5f;
        QTest::newRow("en_US_commaIsGroup") << "en_US"
                                            << "0,5" << false << 0.f;
        QTest::newRow("en_US_grouped") << "en_US"
                                       << "1,000.5" << false << 0.f;
        // An uppercase E is accepted as the exponent marker.
        QTest::newRow("C_dot") << "C"
                               << "1E3" << true << 1000.f;
        QTest::newRow("C_comma") << "C"
                                 << "1,5" << false << 0.f;
        // A leading or trailing separator is accepted as long as one digit is present.
        QTest::newRow("C_leadingPoint") << "C"
                                        << ".5" << true << 0.5f;
        QTest::newRow("C_trailingPoint") << "C"
                                         << "+5." << true << 5.f;
        QTest::newRow("C_pointOnly") << "C"
                                     << "." << false << 0.f;
        // An exponent marker needs digits after it, with or without a sign.
        QTest::newRow("C_expNoDigits") << "C"
                                       << "1e" << false << 0.f;
        QTest::newRow("C_expSignOnly") << "C"
                                       << "1e+" << false << 0.f;
        // The largest finite float is accepted exactly, and values just inside the range on the
        // negative side are too.
        QTest::newRow("C_floatMax") << "C"
                                    << "3.4028235e38" << true << fmax;
        QTest::newRow("C_belowFloatMax") << "C"
                                         << "-3.4e38" << true << -3.4e38f;
        // Values beyond the float range are refused rather than turned into infinity, on either
        // side and even when they also overflow a double.
        QTest::newRow("C_aboveFloatMax") << "C"
                                         << "3.5e38" << false << 0.f;
        QTest::newRow("C_negAboveFloatMax") << "C"
                                            << "-1e39" << false << 0.f;
        QTest::newRow("C_doubleOverflow") << "C"
                                          << "1e400" << false << 0.f;
        // The words inf and NaN are refused, as are blank text, hex floats and a blank between
        // digits.
        QTest::newRow("C_inf") << "C"
                               << "inf" << false << 0.f;
        QTest::newRow("C_nan") << "C"
                               << "NaN" << false << 0.f;
        QTest::newRow("C_empty") << "C"
                                 << "  " << false << 0.f;
        QTest::newRow("C_hex") << "C"
                               << "0x1p3" << false << 0.f;
        QTest::newRow("C_inner blank") << "C"
                                       << "1 5" << false << 0.f;
    }
    // Presence must match ok; the value is compared only for rows that should parse.
    void parseFloat()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(float, expected);
        useLocale(locale);
        const std::optional<float> parsed = Regional::parseFloat(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok) QCOMPARE(*parsed, expected);
    }

    void parseFloatExplicitSeparator()
    {
        // Template bounds take '.' or ',' under any locale: the caller names the separator.
        useLocale(QStringLiteral("pt_BR"));
        // An explicit separator wins over the locale: under pt_BR '.' works and ',' is refused.
        QCOMPARE(Regional::parseFloat(QStringLiteral("0.5"), u'.'), std::optional<float>(0.5f));
        QCOMPARE(Regional::parseFloat(QStringLiteral("0,5"), u'.'), std::nullopt);
        useLocale(QStringLiteral("en_US"));
        QCOMPARE(Regional::parseFloat(QStringLiteral("0,5"), u','), std::optional<float>(0.5f));
        // Under en_US with ',' named, '.' is treated as grouping and refused.
        QCOMPARE(Regional::parseFloat(QStringLiteral("1.000,5"), u','), std::nullopt);
    }
};

TAVIX_TEST_MAIN(TestRegional, "pt_BR")
#include "tst_regional.moc"
