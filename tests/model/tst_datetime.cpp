// Date and time variables: bytes, text forms under several regional settings, messages and defaults.
#include "TestMain.h"
#include "VarFixture.h"

#include "common/PlatformDateTime.h"
#include "model/VarDateTime.h"

using namespace VarFixture;

namespace
{

// A date variable whose clock stands in a given year.
class DateInYear : public Var::VarDate
{
public:
    // The given year is what the date variable takes as the current year, so rows that depend on
    // it (a date without a year, a two-byte entry) give the same result on any day the tests run.
    DateInYear(const QDomElement &e, int year) : VarDate(e), year(year) {}

protected:
    // Overrides the date variable's own clock. In these tests a two-byte entry read with ano set
    // comes back as 25/12/2024, and 29/02 loads as a date only when this returns a leap year.
    int currentYear() const override { return year; }

private:
    int year;
};

// Builds the date template. ano goes in as 'true' or 'false', and the default '0' means no date.
// offset='1' places the field after one leading byte, which is why every raw row below starts with
// an untouched FF.
QString dateAttrs(bool ano, const QString &def = QStringLiteral("0"))
{
    return QStringLiteral(
               "tipo='date' descricao='Início' tag='dt' offset='1' zero='true' ano='%1' default='%2'")
        .arg(ano ? "true" : "false", def);
}

// Builds the time template. segundos goes in as '1' or '0', so both truth spellings get used
// across the file. The 12:00:00 default is what failed time loads fall back to in timeLoad.
QString timeAttrs(bool segundos, const QString &def = QStringLiteral("12:00:00"))
{
    return QStringLiteral("tipo='time' descricao='Hora' tag='hr' offset='1' segundos='%1' default='%2'")
        .arg(segundos ? "1" : "0", def);
}

} // namespace

// Each data-driven test pairs a _data slot that fills a table with a slot that runs once per row.
// Rows that change the default locale depend on cleanup to restore it.
class TestDateTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function. dateText, dateDefault, timeText and roundTrip set the
    // default locale, and without this reset a later test would parse and display under whatever
    // locale was left behind.
    void cleanup() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    void factory();
    void templateErrors_data();
    void templateErrors();

    void dateBytes_data();
    void dateBytes();
    void dateRawLoad_data();
    void dateRawLoad();
    void dateWithoutYear_data();
    void dateWithoutYear();
    void dateEntryLoad_data();
    void dateEntryLoad();
    void dateText_data();
    void dateText();
    void dateDefault_data();
    void dateDefault();
    void dateIncrement();

    void timeBytes_data();
    void timeBytes();
    void timeLoad_data();
    void timeLoad();
    void timeText_data();
    void timeText();
    void timeDefault();

    void roundTrip_data();
    void roundTrip();
};

// Type names match whatever their case ('Date', 'TIME'). A template without an offset attribute
// gets offset 0. '1', '0' and 'false' are all accepted as truth values here.
void TestDateTime::factory()
{
    QDomDocument doc;
    Equipamento equipamento;
    const auto date =
        CriaVariavel(equipamento.BuscaListas(), element(doc, "tipo='Date' zero='0' ano='1' default='0'"));
    QVERIFY(dynamic_cast<Var::VarDate *>(date.get()));
    QCOMPARE(int(date->GetTipo()), int(Var::TipoDate));
    QCOMPARE(date->offset, 0u);
    const auto time =
        CriaVariavel(equipamento.BuscaListas(), element(doc, "tipo='TIME' segundos='false' default='08:00'"));
    QVERIFY(dynamic_cast<Var::VarTime *>(time.get()));
    QCOMPARE(int(time->GetTipo()), int(Var::TipoTime));
}

// Each row leaves out one required attribute or gives a bad value, and the thrown message must
// match exactly. 'sim', 'yes' and an empty string are not truth values. A time default must parse
// as a time, so 25:00 fails already at build time.
void TestDateTime::templateErrors_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("message");
    QTest::newRow("dateWithoutZero") << "tipo='date' ano='1' default='0'"
                                     << "Atributo 'zero' ausente";
    QTest::newRow("dateWithoutAno") << "tipo='date' zero='1' default='0'"
                                    << "Atributo 'ano' ausente";
    QTest::newRow("dateWithoutDefault") << "tipo='date' zero='1' ano='1'"
                                        << "Atributo 'default' ausente";
    QTest::newRow("anoNotTruth") << "tipo='date' zero='1' ano='sim' default='0'"
                                 << "Atributo 'ano' inválido: 'sim'";
    QTest::newRow("zeroEmpty") << "tipo='date' zero='' ano='1' default='0'"
                               << "Atributo 'zero' inválido: ''";
    QTest::newRow("timeWithoutSegundos") << "tipo='time' default='08:00'"
                                         << "Atributo 'segundos' ausente";
    QTest::newRow("segundosNotTruth") << "tipo='time' segundos='yes' default='08:00'"
                                      << "Atributo 'segundos' inválido: 'yes'";
    QTest::newRow("timeWithoutDefault") << "tipo='time' segundos='1'"
                                        << "Atributo 'default' ausente";
    QTest::newRow("timeDefaultNotTime") << "tipo='time' segundos='1' default='25:00'"
                                        << "''25:00'' is not a valid time";
}

// build is expected to throw, and errorOf turns the failure into its message text for the
// comparison.
void TestDateTime::templateErrors()
{
    QFETCH(QString, attrs);
    QFETCH(QString, message);
    QCOMPARE(errorOf([&] { build(attrs); }), message);
}

// Worked example for withYear: day 25 is 0x19, month 12 is 0x0C, and year 2024 is 0x07E8, written
// as 07 E8. Without ano only day and month are written, so the last three bytes of the block keep
// their FF. No date writes zeros over the field's full width. The entry length is 04 or 02 to
// match.
void TestDateTime::dateBytes_data()
{
    QTest::addColumn<bool>("ano");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("raw"); // a block of 6 bytes, the field at offset 1
    QTest::addColumn<QString>("entry");
    // The year goes most significant byte first, both ways.
    QTest::newRow("withYear") << true << "25/12/2024"
                              << "FF190C07E8FF"
                              << "04 190C07E8";
    QTest::newRow("withoutYear") << false << "25/12"
                                 << "FF190CFFFFFF"
                                 << "02 190C";
    QTest::newRow("noDateWithYear") << true << "0"
                                    << "FF00000000FF"
                                    << "04 00000000";
    QTest::newRow("noDateWithoutYear") << false << "0"
                                       << "FF0000FFFFFF"
                                       << "02 0000";
    // 1900 is 0x076C, so a year below 2000 still takes the full two bytes.
    QTest::newRow("earlyYear") << true << "01/01/1900"
                               << "FF0101076CFF"
                               << "04 0101076C";
}

// Saves the value in both forms, then reads each one back and checks it shows the same text.
// LoadDefault runs before each read so that a read which did nothing cannot pass on a leftover
// value.
void TestDateTime::dateBytes()
{
    QFETCH(bool, ano);
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    QDomDocument doc;
    // The 2030 default differs from every row's text, so any path that falls back to the default
    // would show up in the comparisons.
    DateInYear v(element(doc, dateAttrs(ano, "01/06/2030")), 2024);
    v.SetValueAsString(text);
    const QString shown = v.GetValueAsString();
    auto buf = block(6);
    v.SaveToBuffer_RAW(*buf);
    QCOMPARE(buf->ToHex(), raw);
    entry = entryHex(QStringLiteral("dt"), entry);
    QCOMPARE(savedEntry(v), entry);

    v.LoadDefault();
    v.LoadFromBuffer_RAW(*buf);
    QCOMPARE(v.GetValueAsString(), shown);
    v.LoadDefault();
    auto s = stream(entry);
    v.LoadFromBuffer(*s);
    QCOMPARE(v.GetValueAsString(), shown);
}

// Bytes that do not form a real date load as no date, shown as 30/12 or 30/12/1899 depending on
// ano. For example, 1D 02 07E8 is 29/02/2024, while 07E7 is 2023, which is not a leap year. 270F
// is 9999, the last year accepted; 2710 is 10000. Rows without ano take 2024 from DateInYear.
void TestDateTime::dateRawLoad_data()
{
    QTest::addColumn<bool>("ano");
    QTest::addColumn<QString>("bytes"); // the field at offset 1
    QTest::addColumn<QString>("shown");
    QTest::newRow("dayZero") << false << "FF0005"
                             << "30/12";
    QTest::newRow("monthZero") << false << "FF0500"
                               << "30/12";
    QTest::newRow("february31") << false << "FF1F02"
                                << "30/12";
    QTest::newRow("month13") << true << "FF010D07E8"
                             << "30/12/1899";
    QTest::newRow("leapDay") << true << "FF1D0207E8"
                             << "29/02/2024";
    QTest::newRow("leapDayNotLeapYear") << true << "FF1D0207E7"
                                        << "30/12/1899";
    // The platform's dates end at 9999: a later year is no date, never one that cannot be typed.
    QTest::newRow("year9999") << true << "FF1F0C270F"
                              << "31/12/9999";
    QTest::newRow("year10000") << true << "FF01012710"
                               << "30/12/1899";
    QTest::newRow("year65535") << true << "FF0101FFFF"
                               << "30/12/1899";
    QTest::newRow("yearZero") << true << "FF01010000"
                              << "30/12/1899";
}

// The buffer is exactly as long as the field plus the leading byte, so the load reads no padding.
void TestDateTime::dateRawLoad()
{
    QFETCH(bool, ano);
    QFETCH(QString, bytes);
    QFETCH(QString, shown);
    QDomDocument doc;
    DateInYear v(element(doc, dateAttrs(ano, "01/06/2030")), 2024);
    VxBuffer buf;
    buf.FromHex(bytes);
    // The default plays no part in a raw load.
    v.LoadFromBuffer_RAW(buf);
    QCOMPARE(v.GetValueAsString(), shown);
}

// value is the platform's date number. 1D 02 is 29 February, which exists only in a leap year, so
// with 2023 the result is 0.0, meaning no date.
void TestDateTime::dateWithoutYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<double>("value");
    QTest::newRow("leapDayInLeapYear") << 2024 << "1D02" << PlatformDateTime::fromDate(QDate(2024, 2, 29));
    QTest::newRow("leapDayNotLeapYear") << 2023 << "1D02" << 0.0;
    QTest::newRow("christmas") << 2023 << "190C" << PlatformDateTime::fromDate(QDate(2023, 12, 25));
}

// The same year rule must hold for both readers: the raw bytes and a two-byte tagged entry.
void TestDateTime::dateWithoutYear()
{
    QFETCH(int, year);
    QFETCH(QString, bytes);
    QFETCH(double, value);
    QDomDocument doc;
    DateInYear v(element(doc, dateAttrs(false, "01/06/2030")), year);
    VxBuffer raw;
    raw.FromHex("FF" + bytes);
    v.LoadFromBuffer_RAW(raw);
    QCOMPARE(v.GetValue(), value);
    auto s = stream(entryHex(QStringLiteral("dt"), "02" + bytes));
    v.LoadFromBuffer(*s);
    QCOMPARE(v.GetValue(), value);
}

// A two-byte entry with ano set takes the current year. A four-byte entry without ano drops its
// year (07E5 is ignored). A length of 3 matches neither form and keeps the default. An entry under
// another tag is not read. A bad date in a well-formed entry gives no date, not the default. The
// last row shows a preceding one-byte entry being skipped to reach this variable's entry.
void TestDateTime::dateEntryLoad_data()
{
    QTest::addColumn<bool>("ano");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("shown");
    QTest::newRow("withYear") << true << "647400 04 190C07E8"
                              << "25/12/2024";
    QTest::newRow("twoBytesTakeCurrentYear") << true << "647400 02 190C"
                                             << "25/12/2024";
    QTest::newRow("fourBytesWithoutAno") << false << "647400 04 190C07E5"
                                         << "25/12";
    QTest::newRow("wrongLengthKeepsDefault") << true << "647400 03 190C07"
                                             << "01/06/2030";
    QTest::newRow("missingKeepsDefault") << true << "787800 02 190C"
                                         << "01/06/2030";
    QTest::newRow("invalidGivesNoDate") << true << "647400 04 1F0207E8"
                                        << "30/12/1899";
    QTest::newRow("afterOtherEntry") << true << "787800 01 00 647400 04 010107D0"
                                     << "01/01/2000";
}

// Setting 02/02/2002 first proves that the entry load starts from the default. In every row that
// fails to read, the result is 01/06/2030, not the value set here.
void TestDateTime::dateEntryLoad()
{
    QFETCH(bool, ano);
    QFETCH(QString, entries);
    QFETCH(QString, shown);
    QDomDocument doc;
    DateInYear v(element(doc, dateAttrs(ano, "01/06/2030")), 2024);
    v.SetValueAsString(QStringLiteral("02/02/2002"));
    auto s = stream(entries.remove(' '));
    v.LoadFromBuffer(*s);
    QCOMPARE(v.GetValueAsString(), shown);
}

// These rows use build and so the real clock, which is why the expected year for text without a
// year is taken from today. Every locale reads day first, en_US included. A two-digit year maps 24
// to 2024 and 99 to 1999. The slash is accepted beside the locale's own separator, but display
// uses the locale's separator.
void TestDateTime::dateText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("ano");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    // Computed once when the table is filled, so a run that crosses midnight on 31 December could
    // disagree with the parse.
    const QString year = QString::number(QDate::currentDate().year());
    QTest::newRow("full") << "pt_BR" << true << "25/12/2024"
                          << "25/12/2024"
                          << "";
    QTest::newRow("oneDigitFields") << "pt_BR" << true << "5/1/2024"
                                    << "05/01/2024"
                                    << "";
    QTest::newRow("twoDigitYear") << "pt_BR" << true << "5/1/24"
                                  << "05/01/2024"
                                  << "";
    QTest::newRow("noYearMeansThisYear") << "pt_BR" << true << "05/01"
                                         << "05/01/" + year << "";
    QTest::newRow("withoutAno") << "pt_BR" << false << "25/12/2024"
                                << "25/12"
                                << "";
    QTest::newRow("noDate") << "pt_BR" << true << "0"
                            << "30/12/1899"
                            << "";
    QTest::newRow("noDateWithoutAno") << "pt_BR" << false << "0"
                                      << "30/12"
                                      << "";
    // 31/02 does not exist, so the text is refused and the variable keeps its default of
    // 01/06/2030.
    QTest::newRow("february31") << "pt_BR" << true << "31/02/2024"
                                << "01/06/2030" << QString(); // left as it was, without a message
    QTest::newRow("letters") << "pt_BR" << true << "amanhã"
                             << "01/06/2030" << QString();
    QTest::newRow("german") << "de_DE" << true << "25.12.2024"
                            << "25.12.2024"
                            << "";
    QTest::newRow("germanSlashAccepted") << "de_DE" << true << "25/12/2024"
                                         << "25.12.2024"
                                         << "";
    QTest::newRow("germanWithoutAno") << "de_DE" << false << "0"
                                      << "30.12"
                                      << "";
    QTest::newRow("germanBadDate") << "de_DE" << true << "30.02.2024"
                                   << "01.06.2030" << QString();
    QTest::newRow("englishDayFirst") << "en_US" << true << "25/12/2024"
                                     << "25/12/2024"
                                     << "";
    QTest::newRow("englishTwoDigitYear") << "en_US" << true << "1/2/99"
                                         << "01/02/1999"
                                         << "";
    // A year past 9999 is refused the same way as an impossible day, in line with the raw limit in
    // dateRawLoad.
    QTest::newRow("yearPast9999") << "pt_BR" << true << "01/01/10000"
                                  << "01/06/2030" << QString();
    QTest::newRow("dutchDash") << "nl_NL" << true << "25-12-2024"
                               << "25-12-2024"
                               << "";
}

// The locale is set before build so that the template default and the row text are both parsed,
// and then shown, under the row's locale.
void TestDateTime::dateText()
{
    QFETCH(QString, locale);
    QFETCH(bool, ano);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QLocale::setDefault(QLocale(locale));
    const auto v = build(dateAttrs(ano, "01/06/2030"));
    QCOMPARE(errorOf([&] { v->SetValueAsString(text); }), error);
    QCOMPARE(v->GetValueAsString(), shown);
}

// An unparsable or impossible default silently becomes no date (0.0), unlike a bad time default,
// which throws. A slashed default is read day first even under de_DE and en_US.
void TestDateTime::dateDefault_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("def");
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << "pt_BR"
                          << "0" << 0.0;
    QTest::newRow("date") << "pt_BR"
                          << "25/12/2024" << PlatformDateTime::fromDate(QDate(2024, 12, 25));
    QTest::newRow("unparsableIsNoDate") << "pt_BR"
                                        << "hoje" << 0.0;
    QTest::newRow("invalidIsNoDate") << "pt_BR"
                                     << "31/02/2024" << 0.0;
    QTest::newRow("slashUnderGerman") << "de_DE"
                                      << "25/12/2024" << PlatformDateTime::fromDate(QDate(2024, 12, 25));
    QTest::newRow("slashUnderEnglish") << "en_US"
                                       << "25/12/2024" << PlatformDateTime::fromDate(QDate(2024, 12, 25));
}

// The constructor already loads the default, so IsDefault holds before any set. A different value
// clears it, and LoadDefault brings back the same number.
void TestDateTime::dateDefault()
{
    QFETCH(QString, locale);
    QFETCH(QString, def);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    QDomDocument doc;
    Var::VarDate v(element(doc, dateAttrs(true, def)));
    QCOMPARE(v.GetValue(), value);
    QVERIFY(v.IsDefault());
    QVERIFY(v.zero);
    QVERIFY(v.ano);
    v.SetValueAsString(QStringLiteral("02/02/2002"));
    QVERIFY(!v.IsDefault());
    v.LoadDefault();
    QCOMPARE(v.GetValue(), value);
}

// 25/12 plus 7 days crosses the year end to 01/01. Without ano the raw field is only day then
// month, so the three-byte block reads FF 01 01.
void TestDateTime::dateIncrement()
{
    const auto v = build(dateAttrs(false));
    v->SetValueAsString(QStringLiteral("25/12/2024"));
    v->Increment(7);
    QCOMPARE(v->GetValueAsString(), QStringLiteral("01/01"));
    auto buf = block(3);
    v->SaveToBuffer_RAW(*buf);
    QCOMPARE(buf->ToHex(), QStringLiteral("FF0101"));

    // No date stays no date instead of becoming a day of January 1900.
    v->SetValueAsString(QStringLiteral("0"));
    v->Increment(7);
    QCOMPARE(static_cast<Var::VarDate &>(*v).GetValue(), 0.0);
}

// One byte per field. For example, 08:30 is 08 1E and 23:59:59 is 17 3B 3B. Without segundos the
// field and the entry are two bytes long. A one-digit hour is accepted, as midnight shows.
void TestDateTime::timeBytes_data()
{
    QTest::addColumn<bool>("segundos");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("raw"); // a block of 5 bytes, the field at offset 1
    QTest::addColumn<QString>("entry");
    QTest::newRow("withoutSeconds") << false << "08:30"
                                    << "FF081EFFFF"
                                    << "02 081E";
    QTest::newRow("withSeconds") << true << "23:59:59"
                                 << "FF173B3BFF"
                                 << "03 173B3B";
    QTest::newRow("midnight") << true << "0:00:00"
                              << "FF000000FF"
                              << "03 000000";
}

// The five-byte block holds the widest field, three bytes, after offset 1. The
// save-then-reload-from-default checks mirror dateBytes.
void TestDateTime::timeBytes()
{
    QFETCH(bool, segundos);
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    const auto v = build(timeAttrs(segundos));
    v->SetValueAsString(text);
    const QString shown = v->GetValueAsString();
    auto buf = block(5);
    v->SaveToBuffer_RAW(*buf);
    QCOMPARE(buf->ToHex(), raw);
    entry = entryHex(QStringLiteral("hr"), entry);
    QCOMPARE(savedEntry(*v), entry);

    v->LoadDefault();
    v->LoadFromBuffer_RAW(*buf);
    QCOMPARE(v->GetValueAsString(), shown);
    v->LoadDefault();
    auto s = stream(entry);
    v->LoadFromBuffer(*s);
    QCOMPARE(v->GetValueAsString(), shown);
}

// Unlike a date, an out-of-range raw time field throws and leaves the default (hour 24 is 0x18,
// minute or second 60 is 0x3C). Raw bytes shorter than the field throw a buffer overflow. A
// two-byte entry with segundos loads with seconds set to 0, and a three-byte entry without
// segundos drops its seconds. A one-byte entry keeps the default without a message.
void TestDateTime::timeLoad_data()
{
    QTest::addColumn<bool>("segundos");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("bytes"); // raw: the field at offset 1; otherwise the entries
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::newRow("rawLastSecond") << true << true << "FF173B3B"
                                   << "23:59:59"
                                   << "";
    QTest::newRow("rawHour24") << true << true << "FF180000"
                               << "12:00:00"
                               << "Invalid argument to time encode";
    QTest::newRow("rawMinute60") << false << true << "FF003C"
                                 << "12:00"
                                 << "Invalid argument to time encode";
    QTest::newRow("rawSecond60") << true << true << "FF00003C"
                                 << "12:00:00"
                                 << "Invalid argument to time encode";
    QTest::newRow("rawPastTheEnd") << true << true << "FF0800"
                                   << "12:00:00"
                                   << "Buffer overflow!";
    QTest::newRow("entry") << true << false << "687200 03 08090A"
                           << "08:09:10"
                           << "";
    QTest::newRow("entryHour24") << false << false << "687200 02 1800"
                                 << "12:00"
                                 << "Invalid argument to time encode";
    QTest::newRow("missingKeepsDefault") << true << false << "787800 03 08090A"
                                         << "12:00:00"
                                         << "";
    // A short entry must not take the next entry's first byte as the seconds.
    QTest::newRow("shortEntryNoSeconds") << true << false << "687200 02 0809 787800 01 00"
                                         << "08:09:00"
                                         << "";
    QTest::newRow("longEntryKeepsFields") << false << false << "687200 03 08090A"
                                          << "08:09"
                                          << "";
    QTest::newRow("tooShortKeepsDefault") << true << false << "687200 01 08"
                                          << "12:00:00"
                                          << "";
}

// 07:07:07 is set first so that each expected result, including after a thrown error, shows the
// load reset to the default of 12:00:00 rather than keeping this value.
void TestDateTime::timeLoad()
{
    QFETCH(bool, segundos);
    QFETCH(bool, raw);
    QFETCH(QString, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    const auto v = build(timeAttrs(segundos));
    v->SetValueAsString(QStringLiteral("07:07:07"));
    // raw selects the bare-buffer reader, which uses the variable's offset. Otherwise the row is a
    // stream of tagged entries with its spaces removed.
    if (raw) {
        VxBuffer buf;
        buf.FromHex(bytes);
        QCOMPARE(errorOf([&] { v->LoadFromBuffer_RAW(buf); }), error);
    } else {
        auto s = stream(bytes.remove(' '));
        QCOMPARE(errorOf([&] { v->LoadFromBuffer(*s); }), error);
    }
    // Both loads start from the default, so a failed one leaves it.
    QCOMPARE(v->GetValueAsString(), shown);
}

// A refused text throws one fixed message whatever the locale. The variable is fresh in each row,
// so the expected text on refusal is the template default. Without segundos, seconds are dropped
// from display even when typed. fi_FI shows a dot but also takes a colon. Hour 24 is refused.
void TestDateTime::timeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("segundos");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    const QString refused = QStringLiteral("Erro ao tentar escrever valor de tempo.");
    QTest::newRow("hourMinute") << "pt_BR" << false << "08:30"
                                << "08:30"
                                << "";
    QTest::newRow("oneDigitHour") << "pt_BR" << true << "8:05:07"
                                  << "08:05:07"
                                  << "";
    QTest::newRow("secondsHidden") << "pt_BR" << false << "08:05:07"
                                   << "08:05"
                                   << "";
    QTest::newRow("hour25") << "pt_BR" << true << "25:00"
                            << "12:00:00" << refused;
    QTest::newRow("empty") << "pt_BR" << true << ""
                           << "12:00:00" << refused;
    QTest::newRow("letters") << "pt_BR" << false << "8h30"
                             << "12:00" << refused;
    QTest::newRow("finnishDot") << "fi_FI" << true << "8.05.07"
                                << "08.05.07"
                                << "";
    QTest::newRow("finnishColonAccepted") << "fi_FI" << false << "8:05"
                                          << "08.05"
                                          << "";
    QTest::newRow("finnishRefused") << "fi_FI" << false << "24.00"
                                    << "12.00" << refused;
    QTest::newRow("english") << "en_US" << true << "17:45:00"
                             << "17:45:00"
                             << "";
    QTest::newRow("german") << "de_DE" << false << "17:45"
                            << "17:45"
                            << "";
}

// As in dateText, the locale is set before build so that the default and the row text are read
// under the same locale.
void TestDateTime::timeText()
{
    QFETCH(QString, locale);
    QFETCH(bool, segundos);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QLocale::setDefault(QLocale(locale));
    const auto v = build(timeAttrs(segundos));
    QCOMPARE(errorOf([&] { v->SetValueAsString(text); }), error);
    QCOMPARE(v->GetValueAsString(), shown);
}

// A default without seconds is accepted even with segundos set, and fills in :00. Increment(3)
// adds whole days, so the time of day and its bytes stay 07 0F 00, since 15 is 0x0F.
void TestDateTime::timeDefault()
{
    QDomDocument doc;
    Var::VarTime v(element(doc, timeAttrs(true, "7:15")));
    QVERIFY(v.segundos);
    QCOMPARE(v.GetValueAsString(), QStringLiteral("07:15:00"));
    QVERIFY(v.IsDefault());
    v.SetValueAsString(QStringLiteral("07:15:01"));
    QVERIFY(!v.IsDefault());
    v.LoadDefault();
    QVERIFY(v.IsDefault());

    // Whole days leave the time of day as it was.
    v.Increment(3);
    QCOMPARE(v.GetValueAsString(), QStringLiteral("07:15:00"));
    auto buf = block(4);
    v.SaveToBuffer_RAW(*buf);
    QCOMPARE(buf->ToHex(), QStringLiteral("FF070F00"));
}

// Each row checks that the text a variable displays can be typed back under the same locale and
// display again unchanged. For example, en_US 4/7/2031 is read day first and must come back in
// that form.
void TestDateTime::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << "pt_BR" << dateAttrs(true) << "29/02/2024";
    QTest::newRow("dateWithoutYear") << "pt_BR" << dateAttrs(false) << "01/03";
    QTest::newRow("noDate") << "pt_BR" << dateAttrs(true) << "0";
    QTest::newRow("dateGerman") << "de_DE" << dateAttrs(true) << "31.12.1999";
    QTest::newRow("dateEnglish") << "en_US" << dateAttrs(true) << "4/7/2031";
    QTest::newRow("time") << "pt_BR" << timeAttrs(true) << "23:59:59";
    QTest::newRow("timeWithoutSeconds") << "pt_BR" << timeAttrs(false) << "00:01";
    QTest::newRow("timeFinnish") << "fi_FI" << timeAttrs(true) << "13.14.15";
}

// A second, separate variable is used, so the check cannot pass just because the first one kept
// its earlier value.
void TestDateTime::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    const auto v = build(attrs);
    v->SetValueAsString(text);
    const QString shown = v->GetValueAsString();
    const auto other = build(attrs);
    other->SetValueAsString(shown);
    // Comparing against shown, not text, allows normalisation such as an added leading zero but no
    // further drift on a second pass.
    QCOMPARE(other->GetValueAsString(), shown);
}

TAVIX_TEST_MAIN(TestDateTime, "pt_BR")
#include "tst_datetime.moc"
