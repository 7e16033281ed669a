/*
 * Tests the weekly schedule variable, a fixed number of periods set in its template. Each period
 * is written at a set size into a raw block and into a vxconfigs entry, and both are read back
 * into a fresh variable. The tests also cover what happens when a stored entry does not match, the
 * variable's defaults, its lack of a text form, and the attribute errors the template can raise.
 * The `schedule` helper builds every variable through the fixture's factory, so each test starts
 * from a new `Equipamento`.
 */
#include "TestMain.h"
#include "VarFixture.h"
#include "model/VarProgHoraria.h"

using namespace VarFixture;
using Periodo = Var::VarProgHoraria::Periodo;

namespace
{
std::unique_ptr<Var::VarProgHoraria> schedule(Equipamento &eq, const QString &attrs)
{
    // Builds through the generic factory and narrows the result with dynamic_cast, so a template
    // that yields another variable type returns a null pointer; `bytes` checks for that before
    // going on.
    auto var = build(eq, QStringLiteral("<v tipo='proghoraria' tag='t' %1/>").arg(attrs));
    return std::unique_ptr<Var::VarProgHoraria>(dynamic_cast<Var::VarProgHoraria *>(var.release()));
}

bool samePeriod(const Periodo &a, const Periodo &b)
{
    // Compares the five fields one by one, for the round-trip checks below.
    return a.dias == b.dias && a.hora_ini == b.hora_ini && a.hora_fim == b.hora_fim &&
           a.min_ini == b.min_ini && a.min_fim == b.min_fim;
}

// Monday to Friday, 08:00 to 12:30; Saturday and holidays, 23:05 to 23:59.
const Periodo weekdays{0x1F, 8, 12, 0, 30};
// The third and later periods keep their default `Periodo{}`. The `threePeriodsAt100` row shows
// this as an all-zero third period.
const Periodo saturday{0xA0, 23, 23, 5, 59};
} // namespace

// The weekly schedule variable: its periods and their block layout.
class TestSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes_data();
    void bytes();
    void entryMismatch_data();
    void entryMismatch();
    void defaultsAndText();
    void templateErrors_data();
    void templateErrors();
};

void TestSchedule::bytes_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<uint>("blockSize");
    // The block holds `0xEE` where nothing is written.
    QTest::addColumn<QString>("raw");   // the block, 0xEE where nothing is written
    QTest::addColumn<QString>("entry"); // length and value bytes

    // Start hour and minute precede end hour and minute in the block.
    QTest::newRow("threePeriodsAt100")
        << "num_periodos='3' offset='100'" << 117u
        << QString(200, QLatin1Char('E')) + "1F08000C1E A01705173B 0000000000 EEEE"
        << "0F 1F08000C1E A01705173B 0000000000";
    // Two periods of 8 bytes make 16 bytes (length 0x10), placed after one byte of offset, so 1 +
    // 16 + 1 gives 18. The three padding bytes of each period stay `EE` in the raw block but are
    // `00` in the entry.
    QTest::newRow("eightBytePeriods") << "num_periodos='2' ph_periodo_size='8' offset='1'" << 18u
                                      << "EE 1F08000C1E EEEEEE A01705173B EEEEEE EE"
                                      << "10 1F08000C1E 000000 A01705173B 000000";
    // With zero periods the raw block is left untouched and the entry carries length 00.
    QTest::newRow("noPeriods") << "num_periodos='0'" << 2u << "EEEE"
                               << "00";
}

void TestSchedule::bytes()
{
    QFETCH(QString, attrs);
    QFETCH(uint, blockSize);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    raw.remove(QLatin1Char(' '));
    entry.remove(QLatin1Char(' '));

    Equipamento eq;
    auto var = schedule(eq, attrs);
    QVERIFY(var);
    QCOMPARE(var->GetTipo(), Var::TipoProgHoraria);
    const uint32_t n = var->GetNumPeriodos();
    if (n > 0) var->GetPeriodo(0) = weekdays;
    if (n > 1) var->GetPeriodo(1) = saturday;

    VxBuffer block(blockSize);
    // Fills the block with `0xEE` first, so every byte that `SaveToBuffer_RAW` leaves alone shows
    // in the hex.
    for (uint32_t i = 0; i < blockSize; ++i)
        block.SetU8(i, 0xEE);
    var->SaveToBuffer_RAW(block);
    QCOMPARE(hexOf(block), raw);
    auto fromRaw = schedule(eq, attrs);
    fromRaw->LoadFromBuffer_RAW(block);
    for (uint32_t i = 0; i < n; ++i)
        QVERIFY(samePeriod(fromRaw->GetPeriodo(i), var->GetPeriodo(i)));

    QCOMPARE(savedEntry(*var), entryHex("t", entry));
    VxBuffer stream;
    // Surrounds the entry with other tags, so the load has to find tag 't' among the others.
    fillStream(stream, entryHex("x", "0101") + savedEntry(*var) + entryHex("y", "0102"));
    auto fromEntry = schedule(eq, attrs);
    fromEntry->LoadFromBuffer(stream);
    for (uint32_t i = 0; i < n; ++i)
        QVERIFY(samePeriod(fromEntry->GetPeriodo(i), var->GetPeriodo(i)));
}

void TestSchedule::entryMismatch_data()
{
    QTest::addColumn<QString>("entries");

    // Two periods need 10 bytes, but this entry declares only 5. The `missing` row carries the
    // right length under another tag.
    QTest::newRow("wrongLength") << entryHex("t", "051F08000C1E");
    QTest::newRow("missing") << entryHex("u", "0A1F08000C1E1F08000C1E");
}

void TestSchedule::entryMismatch()
{
    QFETCH(QString, entries);

    Equipamento eq;
    auto var = schedule(eq, QStringLiteral("num_periodos='2'"));
    var->GetPeriodo(1) = saturday;
    VxBuffer stream;
    fillStream(stream, entries);
    var->LoadFromBuffer(stream);
    // Either mismatch resets the whole variable to defaults, including the period set before the
    // load.
    QVERIFY(var->IsDefault());
    QVERIFY(samePeriod(var->GetPeriodo(1), Periodo{}));
}

void TestSchedule::defaultsAndText()
{
    Equipamento eq;
    // The 'default' attribute's text does not prevent the variable from starting out at its
    // defaults.
    auto var = schedule(eq, QStringLiteral("num_periodos='2' default='qualquer'"));
    QVERIFY(var->IsDefault());
    QCOMPARE(var->GetValueAsString(), QString());

    var->GetPeriodo(1).min_fim = 1;
    QVERIFY(!var->IsDefault());
    // No text form: whatever is set is ignored, and the empty text comes back.
    var->SetValueAsString(QStringLiteral("1F08000C1E"));
    QCOMPARE(var->GetValueAsString(), QString());
    var->SetValueAsString(var->GetValueAsString());
    QCOMPARE(var->GetPeriodo(1).min_fim, uint8_t(1));
    // `Increment` leaves periods alone.
    var->Increment(5);
    QCOMPARE(var->GetPeriodo(1).min_fim, uint8_t(1));

    var->LoadDefault();
    QVERIFY(var->IsDefault());
    // Two periods means only indices 0 and 1 exist.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, var->GetPeriodo(2));
}

void TestSchedule::templateErrors_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("error");

    QTest::newRow("noNumPeriodos") << ""
                                   << "Atributo 'num_periodos' ausente";
    QTest::newRow("badNumPeriodos") << "num_periodos='três'"
                                    << "Atributo 'num_periodos' inválido: 'três'";
    // More than a vxconfigs length can hold.
    QTest::newRow("tooManyPeriodos") << "num_periodos='4000000000'"
                                     << "Atributo 'num_periodos' inválido: '4000000000'";
    // 1000 periods of 66 bytes come to 66000 bytes. The error names the period size, not the
    // count.
    QTest::newRow("scheduleTooLong") << "num_periodos='1000' ph_periodo_size='66'"
                                     << "Atributo 'ph_periodo_size' inválido: '66'";
    // Shorter periods would overlap in the block.
    QTest::newRow("periodBelowFive") << "num_periodos='2' ph_periodo_size='4'"
                                     << "Atributo 'ph_periodo_size' inválido: '4'";
}

void TestSchedule::templateErrors()
{
    QFETCH(QString, attrs);
    QFETCH(QString, error);
    Equipamento eq;
    QCOMPARE(errorOf([&] { schedule(eq, attrs); }), error);
}

TAVIX_TEST_MAIN(TestSchedule, "pt_BR")
#include "tst_schedule.moc"
