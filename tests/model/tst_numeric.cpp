/*
 * Checks the unsigned, signed and float variables through the fixture's build helper, which turns
 * an attribute string into a Var::Variavel, returns null for an unknown tipo and throws for bad
 * attributes. Each check pairs a _data slot, which adds named rows, with a slot that QFETCHes them
 * and drives the variable three ways: as text (SetValueAsString, GetValueAsString), as raw blocks
 * at an offset (SaveToBuffer_RAW, LoadFromBuffer_RAW) and as tagged stream entries (SaveToBuffer,
 * LoadFromBuffer). errorOf turns a thrown error into its message, so a row can expect either a
 * value or an error. LocaleScope sets the row's locale, since float text follows it and integer
 * text does not.
 */
#include "TestMain.h"
#include "VarFixture.h"
#include "model/VarNumeric.h"

#include <QObject>
#include <QRegularExpression>

#include <limits>

using namespace VarFixture;

namespace
{
// One-byte unsigned at byte 1 under tag t with default 9, so a rejected load shows as the value
// falling back to 9.
const QString u8Attrs = QStringLiteral("tipo='unsigned' storage_size='1' offset='1' tag='t' default='9'");
// Two-byte signed, range -1000..1000, with no implied decimals; the default -9 differs from the
// edited value 5 used by the load-failure rows.
const QString s16Attrs = QStringLiteral(
    "tipo='signed' storage_size='2' min='-1000' max='1000' decimais='0' default='-9' offset='1' tag='t'");
// Float with two decimals and default 1.5; it has no storage_size, yet the entries below carry
// four value bytes for it.
const QString f32Attrs =
    QStringLiteral("tipo='float' min='-100' max='100' decimais='2' default='1.5' offset='1' tag='t'");
} // namespace

// The integer and float variables and the factory that builds them from template elements.
class TestNumeric : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factory_data();
    void factory();
    void baseAttributes();
    void farOffset_data();
    void farOffset();
    void incrOnCopy_data();
    void incrOnCopy();
    void bytes_data();
    void bytes();
    void widening_data();
    void widening();
    void loadLeavesDefault_data();
    void loadLeavesDefault();
    void rawBeyondBlock();
    void emptyEntryKeepsStreamReadable();
    void defaults_data();
    void defaults();
    void integerText_data();
    void integerText();
    void integerRoundTrip_data();
    void integerRoundTrip();
    void floatBounds_data();
    void floatBounds();
    void floatText_data();
    void floatText();
    void floatRoundTrip_data();
    void floatRoundTrip();
    void floatNotANumber_data();
    void floatNotANumber();
    void floatDefaultComparesRounded();
    void increment_data();
    void increment();
};

// Rows pair a tipo with the class the factory should yield; an empty kind means build must return
// null rather than throw. The rows cover case-insensitive matching with no trimming, an attribute
// name used as a tipo, an unknown word and an empty tipo.
void TestNumeric::factory_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("kind");

    QTest::newRow("unsigned") << "unsigned"
                              << "VarUnsigned";
    QTest::newRow("upperCase") << "UNSIGNED"
                               << "VarUnsigned";
    QTest::newRow("mixedCase") << "SiGnEd"
                               << "VarSigned";
    QTest::newRow("float") << "Float"
                           << "VarFloat";
    QTest::newRow("attributeNameAsTipo") << "lista_id"
                                         << "";
    QTest::newRow("unknown") << "inteiro"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // A leading blank is not stripped, so ' unsigned' matches no known tipo.
    QTest::newRow("padded") << " unsigned"
                            << "";
}

// Builds one variable per row and checks its concrete class and the GetTipo code that goes with
// it.
void TestNumeric::factory()
{
    QFETCH(QString, tipo);
    QFETCH(QString, kind);
    // The same min, max, decimais and default serve all three kinds, so only tipo decides which
    // class comes back.
    const auto var = build(
        QStringLiteral("tipo='%1' storage_size='1' min='0' max='1' decimais='0' default='0'").arg(tipo));
    if (kind.isEmpty()) {
        QVERIFY(!var);
        return;
    }
    QVERIFY(var);
    const Var::Variavel *v = var.get();
    // The dynamic_cast proves the concrete class, and GetTipo must report the matching Var
    // constant narrowed to uint8_t.
    if (kind == QLatin1String("VarUnsigned")) {
        QVERIFY(dynamic_cast<const Var::VarUnsigned *>(v));
        QCOMPARE(v->GetTipo(), uint8_t(Var::TipoUnsigned));
    } else if (kind == QLatin1String("VarSigned")) {
        QVERIFY(dynamic_cast<const Var::VarSigned *>(v));
        QCOMPARE(v->GetTipo(), uint8_t(Var::TipoSigned));
    } else {
        QVERIFY(dynamic_cast<const Var::VarFloat *>(v));
        QCOMPARE(v->GetTipo(), uint8_t(Var::TipoFloat));
    }
}

void TestNumeric::baseAttributes()
{
    const auto var = build(QStringLiteral("tipo='unsigned' storage_size='2' offset='7' descricao='Tempo' "
                                          "unidade='s' info='Atraso' tag='tmp' default='3'"));
    QVERIFY(var);
    QCOMPARE(var->offset, 7u);
    QCOMPARE(var->GetDescricao(), QStringLiteral("Tempo"));
    QCOMPARE(var->GetUnidade(), QStringLiteral("s"));
    QCOMPARE(var->GetInfo(), QStringLiteral("Atraso"));
    QCOMPARE(var->GetTag(), QStringLiteral("tmp"));
    QCOMPARE(var->GetDefaultText(), QStringLiteral("3"));
    QVERIFY(var->IsDefault());

    // An absent tipo throws, whereas the factory rows show that an unknown tipo yields null.
    QCOMPARE(errorOf([] { build(QStringLiteral("storage_size='1'")); }),
             QStringLiteral("Atributo 'tipo' ausente"));

    // Without "offset" the value sits at byte 0 of a raw block.
    const auto atZero = build(QStringLiteral("tipo='unsigned' storage_size='2' default='258'"));
    // 258 is 0x0102; with no byte_order the two bytes go out big-endian at byte 0 and leave the
    // third zeroed byte alone, giving 010200.
    VxBuffer block(3);
    atZero->SaveToBuffer_RAW(block);
    QCOMPARE(block.ToHex(), QStringLiteral("010200"));
}

// An offset near the top of 32 bits must never wrap round to the start of the block.
void TestNumeric::farOffset_data()
{
    // One row per variable type and offset, so every kind, not only the numeric ones, is held to
    // the same bound check; each type string carries the attributes its own build needs.
    QTest::addColumn<QString>("attrs");
    const QStringList types = {
        QStringLiteral("tipo='unsigned' storage_size='4'"),
        QStringLiteral("tipo='signed' storage_size='2' min='0' max='1' decimais='0' default='0'"),
        QStringLiteral("tipo='float' min='0' max='1' decimais='0' default='0'"),
        QStringLiteral("tipo='string' max_size='4294967295' fixed='1' default='ab'"),
        QStringLiteral("tipo='senha' storage_size='4' min='0' max='1' decimais='0' default='0'"),
        QStringLiteral("tipo='date' zero='1' ano='1' default='01/02/2024'"),
        QStringLiteral("tipo='time' segundos='1' default='01:02:03'"),
        QStringLiteral("tipo='ip' zero='1' default='1.2.3.4'"),
        QStringLiteral("tipo='bitstring' storage_size='4' num_bits='2' default='11'"),
        QStringLiteral("tipo='lista' lista_id='1' storage_size='4' default='1'"),
        QStringLiteral("tipo='proghoraria' num_periodos='3' ph_periodo_size='13107'"),
        QStringLiteral("tipo='bacnetobject' default='1'"),
    };
    for (const QString &type : types) {
        // The section between the first and second quote is the tipo value, e.g. unsigned from
        // tipo='unsigned' storage_size='4', giving row names such as unsigned@4294967295.
        const QString name = type.section(QLatin1Char('\''), 1, 1);
        // 4294967295 is the largest 32-bit offset, and 4294967293 plus a size of 4 would come to 1
        // if added in 32 bits, so a wrapped sum would land inside the 4-byte block.
        for (const char *offset : {"4294967295", "4294967293"}) {
            QTest::addRow("%s@%s", qPrintable(name), offset)
                << QStringLiteral("%1 offset='%2'").arg(type, QLatin1String(offset));
        }
    }
}

// Each type must refuse both directions at these offsets and leave the block untouched; offsets
// that do not fit 32 bits must fail at build.
void TestNumeric::farOffset()
{
    QFETCH(QString, attrs);
    const auto var = build(attrs);
    QVERIFY(var);
    // Four zero bytes: any byte written through a wrapped offset would show up in the hex check
    // after both calls.
    VxBuffer block(4);
    // Saving and loading must both throw the overflow message instead of reaching the block.
    QCOMPARE(errorOf([&] { var->SaveToBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));
    QCOMPARE(errorOf([&] { var->LoadFromBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));
    // Still all zero: nothing was written, not even the part of a value that can land in the block
    // when only some of it fits.
    QCOMPARE(block.ToHex(), QStringLiteral("00000000"));

    // Beyond 32 bits, or below zero, is no offset at all.
    for (const char *bad : {"4294967296", "-1"}) {
        // The regex swaps the offset value in the row's attribute text. 4294967296 needs 33 bits
        // and -1 is negative, and build must reject both with the attribute's own message.
        const QString text = QString(attrs).replace(QRegularExpression(QStringLiteral("offset='[0-9]+'")),
                                                    QStringLiteral("offset='%1'").arg(QLatin1String(bad)));
        QCOMPARE(errorOf([&] { build(text); }),
                 QStringLiteral("Atributo 'offset' inválido: '%1'").arg(QLatin1String(bad)));
    }
}

void TestNumeric::incrOnCopy_data()
{
    QTest::addColumn<QString>("attr");
    QTest::addColumn<bool>("expected");
    // The flag depends only on whether incr_on_copy is present; its value, even '0' or empty, does
    // not matter.
    QTest::newRow("absent") << "" << false;
    QTest::newRow("zero") << "incr_on_copy='0'" << true;
    QTest::newRow("empty") << "incr_on_copy=''" << true;
    QTest::newRow("one") << "incr_on_copy='1'" << true;
}

void TestNumeric::incrOnCopy()
{
    QFETCH(QString, attr);
    QFETCH(bool, expected);
    // For the absent row the attribute text ends in a blank, which build accepts.
    QCOMPARE(build(QStringLiteral("tipo='unsigned' storage_size='1' ") + attr)->incr_on_copy, expected);
}

// Each row sets text and then saves it twice, into a zeroed six-byte block at offset 1 and as a
// tagged entry. Both are reloaded into fresh variables, which must show readBack; readBack differs
// from text where the size drops bits or a float is reformatted.
void TestNumeric::bytes_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("raw");   // a zeroed six-byte block after SaveToBuffer_RAW
    QTest::addColumn<QString>("entry"); // what SaveToBuffer appends
    QTest::addColumn<QString>("readBack");

    // Every row writes at offset 1, so each raw column begins with the untouched 00 at offset 0.
    const QString u = QStringLiteral("tipo='unsigned' offset='1' tag='t' storage_size=");
    QTest::newRow("unsigned8") << QString(u + QLatin1String("'1'")) << "200"
                               << "00C800000000"
                               << "740001C8"
                               << "200";
    QTest::newRow("unsigned16LE") << QString(u + QLatin1String("'2' byte_order='LSB'")) << "4660"
                                  << "003412000000"
                                  << "7400023412"
                                  << "4660";
    QTest::newRow("unsigned16BE") << QString(u + QLatin1String("'2' byte_order='MSB'")) << "4660"
                                  << "001234000000"
                                  << "7400021234"
                                  << "4660";
    // byte_order is matched case-sensitively: lowercase lsb gives the big-endian order 12 34.
    QTest::newRow("lowerCaseLsbIsBigEndian") << QString(u + QLatin1String("'2' byte_order='lsb'")) << "4660"
                                             << "001234000000"
                                             << "7400021234"
                                             << "4660";
    // 70000 is 0x11170, and only the low 16 bits are kept, 0x1170 or 4464. They are written
    // little-endian as 70 11, so both reloads show 4464.
    QTest::newRow("unsigned16KeepsLowBits") << QString(u + QLatin1String("'2' byte_order='LSB'")) << "70000"
                                            << "007011000000"
                                            << "7400027011"
                                            << "4464";
    // 287454020 is 0x11223344, so the order of the four bytes can be read straight off the hex.
    QTest::newRow("unsigned32LE") << QString(u + QLatin1String("'4' byte_order='LSB'")) << "287454020"
                                  << "004433221100"
                                  << "74000444332211"
                                  << "287454020";
    QTest::newRow("unsigned32BE") << QString(u + QLatin1String("'4'")) << "287454020"
                                  << "001122334400"
                                  << "74000411223344"
                                  << "287454020";
    QTest::newRow("unsigned32Max") << QString(u + QLatin1String("'4' byte_order='LSB'")) << "4294967295"
                                   << "00FFFFFFFF00"
                                   << "740004FFFFFFFF"
                                   << "4294967295";
    // A storage_size of 3 writes no value bytes: the block stays zero, the entry carries a zero
    // length and both reloads give the default 0.
    QTest::newRow("sizeWithoutValueBytes") << QString(u + QLatin1String("'3'")) << "5"
                                           << "000000000000"
                                           << "740000"
                                           << "0";

    // The full 32-bit range keeps every signed row's value inside min..max.
    const QString s = QStringLiteral(
        "tipo='signed' offset='1' tag='t' min='-2147483648' max='2147483647' default='0' storage_size=");
    QTest::newRow("signed8") << QString(s + QLatin1String("'1' decimais='0'")) << "-1"
                             << "00FF00000000"
                             << "740001FF"
                             << "-1";
    QTest::newRow("signed16BE") << QString(s + QLatin1String("'2' decimais='0'")) << "-2"
                                << "00FFFE000000"
                                << "740002FFFE"
                                << "-2";
    QTest::newRow("signed16LE") << QString(s + QLatin1String("'2' decimais='0' byte_order='LSB'")) << "-300"
                                << "00D4FE000000"
                                << "740002D4FE"
                                << "-300";
    QTest::newRow("signed32LE") << QString(s + QLatin1String("'4' decimais='0' byte_order='LSB'")) << "-2"
                                << "00FEFFFFFF00"
                                << "740004FEFFFFFF"
                                << "-2";
    QTest::newRow("signed32BEMin") << QString(s + QLatin1String("'4' decimais='0'")) << "-2147483648"
                                   << "008000000000"
                                   << "74000480000000"
                                   << "-2147483648";
    // With decimais 2 the text -0.05 is stored as the raw integer -5, which is FFFB in two bytes,
    // and it reads back in the same point form.
    QTest::newRow("signedPointForm") << QString(s + QLatin1String("'2' decimais='2'")) << "-0.05"
                                     << "00FFFB000000"
                                     << "740002FFFB"
                                     << "-0.05";

    const QString f =
        QStringLiteral("tipo='float' offset='1' tag='t' min='-100' max='100' default='0' decimais='1'");
    // A float needs no storage_size and is written as the four bytes of an IEEE single, 3F800000
    // for 1.0. It reads back as 1,0 because decimais is 1 and the suite runs under the pt_BR
    // locale named in TAVIX_TEST_MAIN.
    QTest::newRow("floatBE") << f << "1"
                             << "003F80000000"
                             << "7400043F800000"
                             << "1,0";
    // -2.5 as a single is C0200000, and little-endian order writes it as 00 00 20 C0.
    QTest::newRow("floatLE") << QString(f + QLatin1String(" byte_order='LSB'")) << "-2,5"
                             << "00000020C000"
                             << "740004000020C0"
                             << "-2,5";
}

// One variable produces both the raw block and the entry, and two fresh variables read them back,
// so each route is checked on its own.
void TestNumeric::bytes()
{
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    QFETCH(QString, readBack);

    const auto var = build(attrs);
    // The result is not checked for an error; every row's text is valid for its attributes.
    var->SetValueAsString(text);
    // Six bytes leave room for a four-byte value at offset 1 with one spare byte after it.
    VxBuffer block(6);
    var->SaveToBuffer_RAW(block);
    QCOMPARE(block.ToHex(), raw);
    VxBuffer appended;
    var->SaveToBuffer(appended);
    QCOMPARE(appended.ToHex(), entry);

    // A fresh variable for each reload, so readBack cannot come from the value set above.
    const auto fromRaw = build(attrs);
    fromRaw->LoadFromBuffer_RAW(block);
    QCOMPARE(fromRaw->GetValueAsString(), readBack);

    const auto fromEntry = build(attrs);
    // The fixture's stream helper turns the entry hex into the stream that LoadFromBuffer reads.
    fromEntry->LoadFromBuffer(*stream(entry));
    QCOMPARE(fromEntry->GetValueAsString(), readBack);
}

// The rows read bytes with the top bit set, showing whether a width is sign-extended (signed) or
// zero-extended (unsigned) into the held value.
void TestNumeric::widening_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("text");

    const QString u = QStringLiteral("tipo='unsigned' tag='t' storage_size=");
    // With min and max both 0, most signed rows load a value outside the range, which shows that
    // loading bytes does not check min and max.
    const QString s =
        QStringLiteral("tipo='signed' tag='t' min='0' max='0' decimais='0' default='0' storage_size=");
    QTest::newRow("unsigned8") << QString(u + QLatin1String("'1'")) << "FF"
                               << "255";
    QTest::newRow("signed8") << QString(s + QLatin1String("'1'")) << "FF"
                             << "-1";
    QTest::newRow("signed8Positive") << QString(s + QLatin1String("'1'")) << "7F"
                                     << "127";
    QTest::newRow("unsigned16") << QString(u + QLatin1String("'2'")) << "8000"
                                << "32768";
    // 8000 big-endian is -32768 as a signed 16-bit value, and 0080 is the same value written
    // little-endian.
    QTest::newRow("signed16BE") << QString(s + QLatin1String("'2'")) << "8000"
                                << "-32768";
    QTest::newRow("signed16LE") << QString(s + QLatin1String("'2' byte_order='LSB'")) << "0080"
                                << "-32768";
    QTest::newRow("unsigned32") << QString(u + QLatin1String("'4'")) << "FFFFFFFF"
                                << "4294967295";
    QTest::newRow("signed32") << QString(s + QLatin1String("'4'")) << "FFFFFFFE"
                              << "-2";
}

void TestNumeric::widening()
{
    QFETCH(QString, attrs);
    QFETCH(QString, bytes);
    QFETCH(QString, text);

    // There is no offset attribute, so the value is read from byte 0 of the given bytes.
    VxBuffer block;
    block.FromHex(bytes);
    const auto fromRaw = build(attrs);
    fromRaw->LoadFromBuffer_RAW(block);
    QCOMPARE(fromRaw->GetValueAsString(), text);

    const auto fromEntry = build(attrs);
    // The entry is assembled as 7400, a two-digit length and the bytes. The length is written in
    // decimal, which matches hex for the 1, 2 and 4 bytes used here.
    fromEntry->LoadFromBuffer(*stream(QStringLiteral("7400") +
                                      QStringLiteral("%1").arg(bytes.size() / 2, 2, 10, QLatin1Char('0')) +
                                      bytes));
    QCOMPARE(fromEntry->GetValueAsString(), text);
}

// Each row edits the value away from the default and then loads an entry that cannot supply it;
// the variable must end at the default instead of keeping the edit.
void TestNumeric::loadLeavesDefault_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("entry");

    QTest::newRow("unsignedWrongLength") << u8Attrs << "200"
                                         << "7400020102";
    // This entry begins 75 instead of 74, so it does not match tag t.
    QTest::newRow("unsignedMissing") << u8Attrs << "200"
                                     << "7500010A";
    QTest::newRow("signedWrongLength") << s16Attrs << "5"
                                       << "74000101";
    // The length in this entry does not match the two bytes the variable needs, and extra bytes
    // follow.
    QTest::newRow("signedLongLength") << s16Attrs << "5"
                                      << "7400FF0300AABBCC";
    QTest::newRow("floatWrongLength") << f32Attrs << "2,5"
                                      << "7400023F80";
    // The stream helper gets no entry at all.
    QTest::newRow("floatMissing") << f32Attrs << "2,5"
                                  << "";
}

void TestNumeric::loadLeavesDefault()
{
    QFETCH(QString, attrs);
    QFETCH(QString, edited);
    QFETCH(QString, entry);

    const auto var = build(attrs);
    var->SetValueAsString(edited);
    // Confirms the edit took, so the IsDefault check after loading proves that the load reset it.
    QVERIFY(!var->IsDefault());
    var->LoadFromBuffer(*stream(entry));
    QVERIFY(var->IsDefault());

    // A stream without its start marker holds nothing.
    var->SetValueAsString(edited);
    // Built by hand as tag, length 1 and one byte, but with no leading marker; the edit made just
    // before must be undone again.
    VxBuffer noMarker;
    noMarker.AddString(QStringLiteral("t"));
    noMarker.AddLength(1);
    noMarker.AddU8(1);
    var->LoadFromBuffer(noMarker);
    QVERIFY(var->IsDefault());
}

// A two-byte block that both variables reach past, to compare how an integer and a float handle a
// failed read.
void TestNumeric::rawBeyondBlock()
{
    VxBuffer block(2);
    // The integers reset to the default before reading, so a failed read leaves it.
    const auto integer = build(QStringLiteral("tipo='unsigned' storage_size='1' offset='2' default='9'"));
    integer->SetValueAsString(QStringLiteral("200"));
    QCOMPARE(errorOf([&] { integer->LoadFromBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));
    // The 200 set above is gone: the load reset the value to 9 before the read failed.
    QVERIFY(integer->IsDefault());
    // Saving past the block throws the same message as loading.
    QCOMPARE(errorOf([&] { integer->SaveToBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));

    // The float reads without resetting; a failed read keeps its value.
    const auto real =
        build(QStringLiteral("tipo='float' min='0' max='10' decimais='1' default='0' offset='1'"));
    real->SetValueAsString(QStringLiteral("2,5"));
    QCOMPARE(errorOf([&] { real->LoadFromBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));
    // 2,5 survives the failed read, unlike the integer above.
    QCOMPARE(real->GetValueAsString(), QStringLiteral("2,5"));
    QCOMPARE(errorOf([&] { real->SaveToBuffer_RAW(block); }), QStringLiteral("Buffer overflow!"));
    // 2.5 as a big-endian single is 40200000. Offset 1 takes its first byte, 40, into index 1
    // before the write overflows, so a failed float save can leave part of a value in the block.
    QCOMPARE(block.ToHex(), QStringLiteral("0040")); // the byte that fitted
}

// Writes a zero-length entry followed by a normal one, then reads both back from the same stream.
void TestNumeric::emptyEntryKeepsStreamReadable()
{
    // A variable whose size carries no value bytes must not break the entries after it.
    const auto odd = build(QStringLiteral("tipo='unsigned' storage_size='3' tag='a' default='5'"));
    // Its entry follows the odd one in the same stream, so finding it depends on the zero-length
    // entry being stepped over.
    const auto next = build(QStringLiteral("tipo='unsigned' storage_size='1' tag='b'"));
    next->SetValueAsString(QStringLiteral("77"));
    VxBuffer stream;
    stream.AddString(QStringLiteral("__VXCONFIGS_START"));
    // With storage_size 3 this appends tag a with a zero length and no value bytes.
    odd->SaveToBuffer(stream);
    next->SaveToBuffer(stream);
    stream.AddString(QStringLiteral("__VXCONFIGS_END"));

    const auto loaded = build(QStringLiteral("tipo='unsigned' storage_size='1' tag='b'"));
    // A fresh variable with tag b finds the 77 written after the empty entry.
    loaded->LoadFromBuffer(stream);
    QCOMPARE(loaded->GetValueAsString(), QStringLiteral("77"));
    odd->LoadFromBuffer(stream);
    // The empty entry yields the default 5, as in the sizeWithoutValueBytes row.
    QCOMPARE(odd->GetValueAsString(), QStringLiteral("5"));
}

// Each row builds under its locale and expects either the default's text or the message build
// throws; every row that builds must also report IsDefault.
void TestNumeric::defaults_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("expected"); // the value's text, or the error message

    const QString u = QStringLiteral("tipo='unsigned' storage_size='4' ");
    QTest::newRow("unsignedAbsent") << "pt_BR" << u << "0";
    // A negative unsigned default is not refused but wraps: -1 becomes 4294967295 in 32 bits.
    QTest::newRow("unsignedNegative")
        << "pt_BR" << QString(u + QLatin1String("default='-1'")) << "4294967295";
    // 4294967297 is 2^32 + 1, and its low 32 bits leave 1.
    QTest::newRow("unsignedLow32Bits")
        << "pt_BR" << QString(u + QLatin1String("default='4294967297'")) << "1";
    // Blanks around the default are trimmed.
    QTest::newRow("unsignedBlanks") << "pt_BR" << QString(u + QLatin1String("default=' 7 '")) << "7";
    // An integer default takes no decimal point or grouping, whatever the locale; the expected
    // message shows the text in doubled quotes.
    QTest::newRow("unsignedDecimal") << "en_US" << QString(u + QLatin1String("default='1.5'"))
                                     << "''1.5'' is not a valid integer value";
    QTest::newRow("unsignedText") << "pt_BR" << QString(u + QLatin1String("default='abc'"))
                                  << "''abc'' is not a valid integer value";
    QTest::newRow("unsignedEmpty") << "pt_BR" << QString(u + QLatin1String("default=''"))
                                   << "'''' is not a valid integer value";
    QTest::newRow("unsignedGrouped") << "en_US" << QString(u + QLatin1String("default='1,000'"))
                                     << "''1,000'' is not a valid integer value";
    // Twenty nines exceed even 64 bits (about 1.8e19), so this default is refused instead of
    // wrapping like 4294967297.
    QTest::newRow("unsignedTooLong") << "pt_BR"
                                     << QString(u + QLatin1String("default='99999999999999999999'"))
                                     << "''99999999999999999999'' is not a valid integer value";
    // An unsigned variable needs storage_size but not min, max, decimais or default.
    QTest::newRow("unsignedNoSize") << "pt_BR"
                                    << "tipo='unsigned'"
                                    << "Atributo 'storage_size' ausente";
    // An unsigned min may not be negative.
    QTest::newRow("unsignedNegativeMin")
        << "pt_BR" << QString(u + QLatin1String("min='-1'")) << "Atributo 'min' inválido: '-1'";
    // decimais above 18 is refused; 18 itself is accepted in integerRoundTrip.
    QTest::newRow("unsignedTooManyDecimais")
        << "pt_BR" << QString(u + QLatin1String("decimais='19'")) << "Atributo 'decimais' inválido: '19'";

    const QString s = QStringLiteral("tipo='signed' storage_size='4' min='-10' max='10' decimais='0' ");
    QTest::newRow("signed") << "pt_BR" << QString(s + QLatin1String("default='-7'")) << "-7";
    // A signed default outside min..max is accepted as it is.
    QTest::newRow("signedOutsideRange") << "pt_BR" << QString(s + QLatin1String("default='50'")) << "50";
    // Unlike unsigned, a signed variable needs default, min, decimais and storage_size.
    QTest::newRow("signedNoDefault") << "pt_BR" << s << "Atributo 'default' ausente";
    QTest::newRow("signedText") << "pt_BR" << QString(s + QLatin1String("default='x'"))
                                << "''x'' is not a valid integer value";
    // 3000000000 exceeds 2147483647, the largest 32-bit signed value, and is refused rather than
    // wrapped the way an unsigned default is.
    QTest::newRow("signedTooBig") << "pt_BR" << QString(s + QLatin1String("default='3000000000'"))
                                  << "''3000000000'' is not a valid integer value";
    QTest::newRow("signedNoMin") << "pt_BR"
                                 << "tipo='signed' storage_size='4' max='10' decimais='0' default='0'"
                                 << "Atributo 'min' ausente";
    QTest::newRow("signedNoDecimais") << "pt_BR"
                                      << "tipo='signed' storage_size='4' min='0' max='10' default='0'"
                                      << "Atributo 'decimais' ausente";
    QTest::newRow("signedNoSize") << "pt_BR"
                                  << "tipo='signed' min='0' max='10' decimais='0' default='0'"
                                  << "Atributo 'storage_size' ausente";
    // 260 does not fit in a byte, so storage_size is refused at build time.
    QTest::newRow("signedSizeBeyondByte") << "pt_BR"
                                          << "tipo='signed' storage_size='260' min='0' max='1' decimais='0' "
                                             "default='0'"
                                          << "Atributo 'storage_size' inválido: '260'";

    const QString f = QStringLiteral("tipo='float' descricao='Temp' min='-100' max='100' decimais='2' ");
    // A float default is written with a point and shown with the locale's separator and decimais
    // digits: 1.5 shows as 1,50 under pt_BR and de_DE and as 1.50 under en_US and C.
    QTest::newRow("floatPtBR") << "pt_BR" << QString(f + QLatin1String("default='1.5'")) << "1,50";
    QTest::newRow("floatEnUS") << "en_US" << QString(f + QLatin1String("default='1.5'")) << "1.50";
    QTest::newRow("floatDeDE") << "de_DE" << QString(f + QLatin1String("default='1.5'")) << "1,50";
    QTest::newRow("floatC") << "C" << QString(f + QLatin1String("default='-1.5'")) << "-1.50";
    // The default does not follow the locale: a comma is refused even under pt_BR.
    QTest::newRow("floatCommaDefault") << "pt_BR" << QString(f + QLatin1String("default='1,5'"))
                                       << "'1,5' is not a valid floating point value";
    // 1e40 is beyond the largest single-precision value, about 3.4e38.
    QTest::newRow("floatHugeDefault") << "pt_BR" << QString(f + QLatin1String("default='1e40'"))
                                      << "'1e40' is not a valid floating point value";
    QTest::newRow("floatNoDefault") << "pt_BR" << f << "Atributo 'default' ausente";
    // A bad min or max gives a message that names the descricao rather than the attribute.
    QTest::newRow("floatBadMin") << "pt_BR"
                                 << "tipo='float' descricao='Temp' min='abc' max='1' decimais='0' default='0'"
                                 << "Erro ao converter 'Temp' para número";
    // Grouping such as 1.000,5 is refused in a bound even under de_DE.
    QTest::newRow("floatGroupedMax") << "de_DE"
                                     << "tipo='float' descricao='Temp' min='0' max='1.000,5' decimais='0' "
                                        "default='0'"
                                     << "Erro ao converter 'Temp' para número";
    QTest::newRow("floatNoMax") << "pt_BR"
                                << "tipo='float' descricao='Temp' min='0' decimais='0' default='0'"
                                << "Atributo 'max' ausente";
    QTest::newRow("floatNoDecimais") << "pt_BR"
                                     << "tipo='float' descricao='Temp' min='0' max='1' default='0'"
                                     << "Atributo 'decimais' ausente";
}

// Runs the build under the row's locale and checks either the thrown message or the default text.
void TestNumeric::defaults()
{
    QFETCH(QString, locale);
    QFETCH(QString, attrs);
    QFETCH(QString, expected);
    LocaleScope scope(locale);

    std::unique_ptr<Var::Variavel> var;
    // An empty result means the build threw nothing and var holds the variable.
    const QString error = errorOf([&] { var = build(attrs); });
    if (!error.isEmpty()) {
        QCOMPARE(error, expected);
        return;
    }
    QVERIFY(var);
    QCOMPARE(var->GetValueAsString(), expected);
    QVERIFY(var->IsDefault());
}

// Text typed into integers: the locale does not change how it is read, a point is allowed only
// where decimais allows it, and out-of-range values are reported against the raw bounds.
void TestNumeric::integerText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the value's text afterwards, or the error message

    const QString u = QStringLiteral("tipo='unsigned' storage_size='4' descricao='Tempo' ");
    const QString tempo = u + QStringLiteral("min='10' max='20' default='15'");
    const QString s = QStringLiteral("tipo='signed' storage_size='4' descricao='Nivel' min='-10' max='10' "
                                     "default='0' decimais=");
    const QString signed2 = QStringLiteral("tipo='signed' storage_size='4' descricao='Nivel' min='-100000' "
                                           "max='100000' default='0' decimais='2'");
    const QString unsigned2 = u + QStringLiteral("decimais='2'");

    QTest::newRow("unsignedMax") << "pt_BR" << u << "4294967295"
                                 << "4294967295";
    // Never wrapped into the 32 bits: a negative number is below the range.
    QTest::newRow("unsignedMinusOne") << "pt_BR" << u << "-1"
                                      << "Valor da variável 'Tempo' deve estar entre 0 e 4294967295";
    QTest::newRow("unsignedMinusFive") << "pt_BR" << u << "-5"
                                       << "Valor da variável 'Tempo' deve estar entre 0 e 4294967295";
    // Under decimais 2, -0.05 is raw -5, still below 0, so it gets the range message rather than
    // wrapping.
    QTest::newRow("unsignedNegativePoint") << "pt_BR" << unsigned2 << "-0.05"
                                           << "Valor da variável 'Tempo' deve estar entre 0 e 4294967295";
    // 99999999999 exceeds 32 bits, so it fails with the save message, not the range message.
    QTest::newRow("unsignedBeyond32Bits") << "pt_BR" << u << "99999999999"
                                          << "Impossível salvar valor '99999999999'";
    QTest::newRow("unsignedBeyond64Bits") << "pt_BR" << u << "99999999999999999999"
                                          << "Impossível salvar valor '99999999999999999999'";
    QTest::newRow("unsignedText") << "pt_BR" << u << "abc"
                                  << "Impossível salvar valor 'abc'";
    QTest::newRow("unsignedEmpty") << "pt_BR" << u << ""
                                   << "Impossível salvar valor ''";
    // Blanks are trimmed, and a leading plus is accepted on the next row.
    QTest::newRow("unsignedBlanks") << "pt_BR" << u << " 42 "
                                    << "42";
    QTest::newRow("unsignedPlus") << "pt_BR" << u << "+5"
                                  << "5";
    // Grouping is refused even under en_US.
    QTest::newRow("unsignedGrouped") << "en_US" << u << "1,000"
                                     << "Impossível salvar valor '1,000'";
    // Without decimais a point is refused even with a zero fraction.
    QTest::newRow("unsignedPointWithoutDecimais") << "pt_BR" << u << "12.0"
                                                  << "Impossível salvar valor '12.0'";
    QTest::newRow("unsignedBelowMin") << "pt_BR" << tempo << "5"
                                      << "Valor da variável 'Tempo' deve estar entre 10 e 20";
    QTest::newRow("unsignedAboveMax") << "pt_BR" << tempo << "21"
                                      << "Valor da variável 'Tempo' deve estar entre 10 e 20";
    // Typed -1 is checked against the row's own bounds, 10..20, whereas a default of -1 wraps.
    QTest::newRow("unsignedWrappedBelowMin") << "pt_BR" << tempo << "-1"
                                             << "Valor da variável 'Tempo' deve estar entre 10 e 20";
    QTest::newRow("unsignedAtMin") << "pt_BR" << tempo << "10"
                                   << "10";

    QTest::newRow("signedAtMin") << "pt_BR" << QString(s + QLatin1String("'0'")) << "-10"
                                 << "-10";
    QTest::newRow("signedAboveMax") << "pt_BR" << QString(s + QLatin1String("'0'")) << "11"
                                    << "Valor da variável 'Nivel' deve estar entre -10 e 10";
    QTest::newRow("signedBeyond32Bits") << "pt_BR" << QString(s + QLatin1String("'0'")) << "3000000000"
                                        << "Impossível salvar valor '3000000000'";
    // With decimais 1, 1.1 is raw 11, above max 10: min and max are compared as raw integers, not
    // as shown values.
    QTest::newRow("signedRangeIsRaw") << "pt_BR" << QString(s + QLatin1String("'1'")) << "1.1"
                                      << "Valor da variável 'Nivel' deve estar entre -10 e 10";

    // The point form with implied decimals; the point is "." under every locale.
    QTest::newRow("wholeIsRaw") << "pt_BR" << unsigned2 << "1234"
                                << "12.34";
    // Missing fraction digits are padded with zeros: 12.3 is raw 1230 and shows as 12.30.
    QTest::newRow("pointPadded") << "pt_BR" << unsigned2 << "12.3"
                                 << "12.30";
    QTest::newRow("pointFull") << "de_DE" << unsigned2 << "12.34"
                               << "12.34";
    // A trailing point with no fraction reads as 12.00.
    QTest::newRow("pointNoFraction") << "pt_BR" << unsigned2 << "12."
                                     << "12.00";
    QTest::newRow("pointLeadingZero") << "en_US" << unsigned2 << "0.05"
                                      << "0.05";
    // More fraction digits than decimais are refused, not rounded.
    QTest::newRow("pointTooPrecise") << "pt_BR" << unsigned2 << "12.345"
                                     << "Impossível salvar valor '12.345'";
    QTest::newRow("commaRefused") << "pt_BR" << unsigned2 << "12,34"
                                  << "Impossível salvar valor '12,34'";
    QTest::newRow("commaRefusedDeDE") << "de_DE" << unsigned2 << "12,34"
                                      << "Impossível salvar valor '12,34'";
    // A point with no digit before it is refused.
    QTest::newRow("pointWithoutDigits") << "pt_BR" << unsigned2 << ".5"
                                        << "Impossível salvar valor '.5'";
    QTest::newRow("twoPoints") << "pt_BR" << unsigned2 << "1.2.3"
                               << "Impossível salvar valor '1.2.3'";
    QTest::newRow("pointSigned") << "C" << signed2 << "-0.05"
                                 << "-0.05";
    QTest::newRow("pointSignedWhole") << "pt_BR" << signed2 << "-12.5"
                                      << "-12.50";
    // 1000.01 is raw 100001, one above max 100000.
    QTest::newRow("pointSignedOutOfRange") << "pt_BR" << signed2 << "1000.01"
                                           << "Valor da variável 'Nivel' deve estar entre -100000 e 100000";
    // 30000000.00 is raw 3000000000, past the largest 32-bit signed value, so it fails with the
    // save message rather than the range one.
    QTest::newRow("pointBeyond32Bits") << "pt_BR" << signed2 << "30000000.00"
                                       << "Impossível salvar valor '30000000.00'";
    // Digits after the point must be ASCII; this other Unicode digit is refused.
    QTest::newRow("pointNonAsciiDigit") << "pt_BR" << unsigned2 << QStringLiteral("1.\u0661")
                                        << QStringLiteral("Impossível salvar valor '1.\u0661'");
}

void TestNumeric::integerText()
{
    QFETCH(QString, locale);
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    LocaleScope scope(locale);

    // checkSetText types the text into the freshly built variable and compares the outcome, value
    // or message, with expected.
    checkSetText(*build(attrs), text, expected);
}

// Rows load a raw value from four big-endian bytes and check how it is shown, then type that text
// back and check that the same bytes come out.
void TestNumeric::integerRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("bytes"); // a 4-byte big-endian block holding the value
    QTest::addColumn<QString>("text");

    const QString u = QStringLiteral("tipo='unsigned' storage_size='4' decimais=");
    const QString s = QStringLiteral("tipo='signed' storage_size='4' min='-2147483648' max='2147483647' "
                                     "default='0' decimais=");
    // 04D2 is 1234; with decimais 2 the last two digits become the fraction.
    QTest::newRow("decimais2") << "pt_BR" << QString(u + QLatin1String("'2'")) << "000004D2"
                               << "12.34";
    QTest::newRow("decimais0") << "pt_BR" << QString(u + QLatin1String("'0'")) << "000004D2"
                               << "1234";
    // 5 with decimais 2 is padded with leading zeros to 0.05, and the point stays a point under
    // de_DE.
    QTest::newRow("fewerDigitsThanDecimais") << "de_DE" << QString(u + QLatin1String("'2'")) << "00000005"
                                             << "0.05";
    // Zero with decimais 3 still shows three fraction digits.
    QTest::newRow("zero") << "en_US" << QString(u + QLatin1String("'3'")) << "00000000"
                          << "0.000";
    QTest::newRow("exactlyDecimaisDigits") << "C" << QString(u + QLatin1String("'2'")) << "00000063"
                                           << "0.99";
    // FFFFFFFF read as unsigned is 4294967295, which shows as 42949672.95 with two decimals.
    QTest::newRow("unsignedMax") << "pt_BR" << QString(u + QLatin1String("'2'")) << "FFFFFFFF"
                                 << "42949672.95";
    // decimais 18, the most allowed, puts eight zeros before the ten digits of 4294967295.
    QTest::newRow("decimais18") << "pt_BR" << QString(u + QLatin1String("'18'")) << "FFFFFFFF"
                                << "0.000000004294967295";
    // FFFFFFFB read as signed is -5, shown as -0.05 with the sign before the padded zero.
    QTest::newRow("negativeSmall") << "pt_BR" << QString(s + QLatin1String("'2'")) << "FFFFFFFB"
                                   << "-0.05";
    // FFFFFB2E is -1234 in 32 bits, so two decimals give -12.34.
    QTest::newRow("negative") << "de_DE" << QString(s + QLatin1String("'2'")) << "FFFFFB2E"
                              << "-12.34";
    // 80000000 is -2147483648; one decimal gives -214748364.8.
    QTest::newRow("signedMin") << "pt_BR" << QString(s + QLatin1String("'1'")) << "80000000"
                               << "-214748364.8";
    QTest::newRow("signedMinWhole") << "en_US" << QString(s + QLatin1String("'0'")) << "80000000"
                                    << "-2147483648";
    QTest::newRow("signedMax") << "C" << QString(s + QLatin1String("'9'")) << "7FFFFFFF"
                               << "2.147483647";
}

// Checks text in both directions against the same four bytes under the row's locale.
void TestNumeric::integerRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, attrs);
    QFETCH(QString, bytes);
    QFETCH(QString, text);
    LocaleScope scope(locale);

    VxBuffer block;
    block.FromHex(bytes);
    const auto var = build(attrs);
    var->LoadFromBuffer_RAW(block);
    QCOMPARE(var->GetValueAsString(), text);

    // LoadDefault clears the loaded value, so the next check proves that the text alone restores
    // it.
    var->LoadDefault();
    var->SetValueAsString(text);
    QCOMPARE(var->GetValueAsString(), text);
    VxBuffer saved(4);
    var->SaveToBuffer_RAW(saved);
    // The save must give back the starting bytes, big-endian because no byte_order is given.
    QCOMPARE(saved.ToHex(), bytes);
}

// Rows check how float min and max attributes are parsed: unlike the default, they take a point or
// a comma under every locale.
void TestNumeric::floatBounds_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("min");
    QTest::addColumn<float>("expected");

    for (const char *locale : {"pt_BR", "en_US", "de_DE", "C"}) {
        QTest::newRow(QByteArray("point_").append(locale).constData()) << locale << "0.5" << 0.5f;
        QTest::newRow(QByteArray("comma_").append(locale).constData()) << locale << "0,5" << 0.5f;
        QTest::newRow(QByteArray("negative_").append(locale).constData()) << locale << "-1,25" << -1.25f;
        // A comma is always the decimal separator here, never a group separator.
        QTest::newRow(QByteArray("commaNeverGroups_").append(locale).constData())
            << locale << "1,000" << 1.0f;
    }
}

// min and max get the same text, so one row checks both parsed fields.
void TestNumeric::floatBounds()
{
    QFETCH(QString, locale);
    QFETCH(QString, min);
    QFETCH(float, expected);
    LocaleScope scope(locale);

    const auto var =
        build(QStringLiteral("tipo='float' min='%1' max='%1' decimais='0' default='0'").arg(min));
    // The fields are read straight from the VarFloat as floats, not through text.
    const auto *real = dynamic_cast<const Var::VarFloat *>(var.get());
    QVERIFY(real);
    QCOMPARE(real->min, expected);
    QCOMPARE(real->max, expected);
}

// Text typed into floats is read with the locale's separator, rounded to decimais, checked against
// min and max and shown back in the locale without grouping.
void TestNumeric::floatText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the value's text afterwards, or the error message

    const QString f2 = QStringLiteral("tipo='float' descricao='Temp' min='-1000000' max='1000000' "
                                      "default='0' decimais='2'");
    const QString f0 = QStringLiteral("tipo='float' descricao='Temp' min='-1000000' max='1000000' "
                                      "default='0' decimais='0'");
    const QString range = QStringLiteral("tipo='float' descricao='Temp' min='0' max='10' default='0' "
                                         "decimais='1'");
    const QString halves = QStringLiteral("tipo='float' descricao='Temp' min='0.5' max='99.5' default='1' "
                                          "decimais='1'");
    const QString tenth = QStringLiteral("tipo='float' descricao='Temp' min='0.1' max='1' default='0.5' "
                                         "decimais='2'");

    QTest::newRow("ptBR") << "pt_BR" << f2 << "3,14159"
                          << "3,14";
    QTest::newRow("enUS") << "en_US" << f2 << "3.14159"
                          << "3.14";
    QTest::newRow("deDE") << "de_DE" << f2 << "3,14159"
                          << "3,14";
    QTest::newRow("C") << "C" << f2 << "3.14159"
                       << "3.14";
    // 2,6751 rounds up to 2,68 at two decimals.
    QTest::newRow("roundsUp") << "pt_BR" << f2 << "2,6751"
                              << "2,68";
    QTest::newRow("negative") << "pt_BR" << f2 << "-0,5"
                              << "-0,50";
    QTest::newRow("blanks") << "pt_BR" << f2 << " 2,5 "
                            << "2,50";
    QTest::newRow("wholeNumber") << "pt_BR" << f2 << "7"
                                 << "7,00";
    // With decimais 0, 2,6 rounds to 3.
    QTest::newRow("decimais0") << "pt_BR" << f0 << "2,6"
                               << "3";
    QTest::newRow("noGroupInOutput") << "en_US" << f0 << "123456"
                                     << "123456";
    // A comma under en_US is refused, not read as grouping; the next rows likewise refuse a point
    // under pt_BR and the point of 1.000 under de_DE.
    QTest::newRow("groupRefusedEnUS") << "en_US" << f2 << "3,14"
                                      << "'3,14' is not a valid floating point value";
    QTest::newRow("pointRefusedPtBR") << "pt_BR" << f2 << "3.14"
                                      << "'3.14' is not a valid floating point value";
    QTest::newRow("groupRefusedDeDE") << "de_DE" << f2 << "1.000"
                                      << "'1.000' is not a valid floating point value";
    QTest::newRow("text") << "pt_BR" << f2 << "abc"
                          << "'abc' is not a valid floating point value";
    QTest::newRow("empty") << "C" << f2 << ""
                           << "'' is not a valid floating point value";
    // What a device may hold and the pages show, never a typed value.
    const QString outside = "Valor da variável 'Temp' deve estar entre -1000000 e 1000000";
    // nan and the infinities parse as floats but fail the range check, so each row expects the
    // range message.
    QTest::newRow("nan") << "en_US" << f2 << "nan" << outside;
    QTest::newRow("NaN") << "pt_BR" << f2 << "NaN" << outside;
    QTest::newRow("inf") << "C" << f2 << "inf" << outside;
    QTest::newRow("plusInf") << "pt_BR" << f2 << "+Inf" << outside;
    QTest::newRow("minusInf") << "pt_BR" << f2 << " -Inf " << outside;
    // 1e39 does not fit in a single, so it is refused as an invalid number instead.
    QTest::newRow("beyondSingle") << "C" << f2 << "1e39"
                                  << "'1e39' is not a valid floating point value";
    QTest::newRow("aboveMax") << "pt_BR" << range << "10,5"
                              << "Valor da variável 'Temp' deve estar entre 0 e 10";
    // The bounds in the message use the locale's separator: 0,5 under pt_BR and 0.5 under en_US on
    // the next row.
    QTest::newRow("belowMin") << "pt_BR" << halves << "0,4"
                              << "Valor da variável 'Temp' deve estar entre 0,5 e 99,5";
    QTest::newRow("belowMinEnUS") << "en_US" << halves << "0.4"
                                  << "Valor da variável 'Temp' deve estar entre 0.5 e 99.5";
    // Bounds are the stored single-precision values, 15 significant digits.
    QTest::newRow("boundDigits") << "pt_BR" << tenth << "0,05"
                                 << "Valor da variável 'Temp' deve estar entre 0,100000001490116 e 1";
    // A text that shows the same as a bound stands for it.
    QTest::newRow("boundAsShown") << "pt_BR" << tenth << "0,099"
                                  << "0,10";
    // At decimais 0, max 9.7 shows as 10, so typed 10 stands for that bound and is accepted.
    QTest::newRow("maxAsShown") << "pt_BR"
                                << "tipo='float' min='0' max='9.7' default='0' decimais='0'"
                                << "10"
                                << "10";
}

void TestNumeric::floatText()
{
    QFETCH(QString, locale);
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    LocaleScope scope(locale);

    checkSetText(*build(attrs), text, expected);
}

// For each locale a float arrives little-endian in a block and is shown, and the shown text typed
// back must show the same. sep turns a point-form expected text into the locale's separator.
void TestNumeric::floatRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimais");
    QTest::addColumn<QString>("max");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    for (const char *locale : {"pt_BR", "en_US", "de_DE", "C"}) {
        // pt_BR and de_DE show a comma; en_US and C show a point.
        const bool comma = QLatin1String(locale) == QLatin1String("pt_BR") ||
                           QLatin1String(locale) == QLatin1String("de_DE");
        const auto sep = [comma](const char *t) {
            return QString::fromLatin1(t).replace(QLatin1Char('.'), QLatin1Char(comma ? ',' : '.'));
        };
        QTest::newRow(QByteArray("pi_").append(locale).constData()) << locale << "2"
                                                                    << "1e8" << 3.14159f << sep("3.14");
        // 123456.789 as a single is only near that value, yet three decimals still show
        // 123456.789.
        QTest::newRow(QByteArray("large_").append(locale).constData())
            << locale << "3"
            << "1e8" << 123456.789f << sep("123456.789");
        // Shown as 10, above the bound: the text stands for the bound.
        QTest::newRow(QByteArray("nearMax_").append(locale).constData()) << locale << "0"
                                                                         << "9.7" << 9.6f << "10";
        // -0.001 rounds to zero at two decimals and shows with no minus sign.
        QTest::newRow(QByteArray("negativeTiny_").append(locale).constData())
            << locale << "2"
            << "1e8" << -0.001f << sep("0.00");
        // A whole value at decimais 0 shows with no separator and no grouping.
        QTest::newRow(QByteArray("whole_").append(locale).constData()) << locale << "0"
                                                                       << "1e8" << 1e7f << "10000000";
    }
}

// Loads a float from a block, then types its own shown text back and expects the same text.
void TestNumeric::floatRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, decimais);
    QFETCH(QString, max);
    QFETCH(float, value);
    QFETCH(QString, text);
    LocaleScope scope(locale);

    // The wide range keeps the loaded values within min, and byte_order LSB matches SetF32LE
    // below.
    const auto var = build(QStringLiteral("tipo='float' min='-1e8' max='%1' default='0' decimais='%2' "
                                          "byte_order='LSB'")
                               .arg(max, decimais));
    auto *real = dynamic_cast<Var::VarFloat *>(var.get());
    QVERIFY(real);
    // The value arrives from a block, as when a device is read.
    VxBuffer block(4);
    // SetF32LE writes the single's four bytes little-endian from index 0, where a variable with no
    // offset reads.
    block.SetF32LE(0, value);
    real->LoadFromBuffer_RAW(block);
    QCOMPARE(real->GetValueAsString(), text);
    // The shown text is typed back; rounding and the shown-bound rule must give the same text,
    // e.g. nearMax's 10 is accepted although 10 is above max 9.7.
    real->SetValueAsString(real->GetValueAsString());
    QCOMPARE(real->GetValueAsString(), text);
}

// Non-finite singles and the text each one is shown as.
void TestNumeric::floatNotANumber_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << "NaN";
    QTest::newRow("plusInf") << std::numeric_limits<float>::infinity() << "+Inf";
    QTest::newRow("minusInf") << -std::numeric_limits<float>::infinity() << "-Inf";
}

// A device may hold them: shown, and refused when typed back like any value out of range.
void TestNumeric::floatNotANumber()
{
    QFETCH(float, value);
    QFETCH(QString, shown);
    const auto var =
        build(QStringLiteral("tipo='float' descricao='T' min='-5' max='5' default='0' decimais='1' "
                             "byte_order='LSB'"));
    VxBuffer block(4);
    // Loading skips the range check, so these values get into the variable.
    block.SetF32LE(0, value);
    var->LoadFromBuffer_RAW(block);
    QCOMPARE(var->GetValueAsString(), shown);
    // Typing the shown text back is refused with the range message.
    checkSetText(*var, shown, QStringLiteral("Valor da variável 'T' deve estar entre -5 e 5"));
    // The refused text leaves the loaded value in place.
    QCOMPARE(var->GetValueAsString(), shown);
}

// IsDefault compares the stored single, not the shown digits, as the texts below show.
void TestNumeric::floatDefaultComparesRounded()
{
    // With three decimals, both 0,100000001 and 0,10000002 would show as 0,100.
    const auto var = build(QStringLiteral("tipo='float' min='0' max='1' default='0.1' decimais='3'"));
    // The texts use a comma because the suite's locale is pt_BR.
    var->SetValueAsString(QStringLiteral("0,2"));
    QVERIFY(!var->IsDefault());
    // More precision than a single holds: the nearest single is the default's.
    var->SetValueAsString(QStringLiteral("0,100000001"));
    QVERIFY(var->IsDefault());
    // 0,10000002 rounds to a different single than 0.1, so the value is not the default even
    // though it shows the same at three decimals.
    var->SetValueAsString(QStringLiteral("0,10000002"));
    QVERIFY(!var->IsDefault());
    // LoadDefault restores the exact single of 0.1.
    var->LoadDefault();
    QVERIFY(var->IsDefault());
}

// Rows set a start value, call Increment(count) and check the text: the count is added to the
// stored value with wrap-around and no min or max check.
void TestNumeric::increment_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("start");
    QTest::addColumn<uint32_t>("count");
    QTest::addColumn<QString>("expected");

    // 4294967295 + 2 wraps in 32 bits to 1.
    QTest::newRow("unsignedWraps") << "tipo='unsigned' storage_size='4'"
                                   << "4294967295" << 2u << "1";
    // 10 + 5 = 15 goes past max 10, because Increment does not check the range.
    QTest::newRow("unsignedNoRangeCheck") << "tipo='unsigned' storage_size='1' max='10'"
                                          << "10" << 5u << "15";
    // 2147483647 + 1 wraps to -2147483648.
    QTest::newRow("signedWraps") << "tipo='signed' storage_size='4' min='-2147483648' max='2147483647' "
                                    "decimais='0' default='0'"
                                 << "2147483647" << 1u << "-2147483648";
    QTest::newRow("signedFromNegative") << "tipo='signed' storage_size='2' min='-10' max='10' decimais='0' "
                                           "default='0'"
                                        << "-5" << 3u << "-2";
    // The count is in raw units: 1.5 with decimais 1 is raw 15, plus 10 gives 25, shown as 2.5.
    QTest::newRow("signedDecimais") << "tipo='signed' storage_size='2' min='-1000' max='1000' decimais='1' "
                                       "default='0'"
                                    << "1.5" << 10u << "2.5";
    // A float adds the count as a whole number: 1,5 + 2 = 3,5.
    QTest::newRow("float") << "tipo='float' min='0' max='10' decimais='1' default='0'"
                           << "1,5" << 2u << "3,5";
}

void TestNumeric::increment()
{
    QFETCH(QString, attrs);
    QFETCH(QString, start);
    QFETCH(uint32_t, count);
    QFETCH(QString, expected);
    const auto var = build(attrs);
    var->SetValueAsString(start);
    var->Increment(count);
    QCOMPARE(var->GetValueAsString(), expected);
}

// Runs the class as the test program with pt_BR, which the rows without a locale of their own rely
// on for comma output; the moc include below supplies the Q_OBJECT code for this class.
TAVIX_TEST_MAIN(TestNumeric, "pt_BR")
#include "tst_numeric.moc"
