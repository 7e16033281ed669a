/*
 * Tests four kinds of variable built from template elements (bit string, list, IP address and
 * BACnet object), plus the item list type. Each data-driven slot builds a fresh variable through
 * VarFixture::build with its own Equipamento. It then acts on the variable and compares the text
 * it shows, the bytes it writes or the UserError message it raises. The byte tests write into an
 * 8-byte block filled with 0xEE and into a vxconfigs stream, then read both back through new
 * variables, so each writer is checked against its reader. Every _data method feeds the slot of
 * the same name through QFETCH columns.
 */
#include "TestMain.h"
#include "VarFixture.h"
#include "model/ListaItens.h"
#include "model/VarIP.h"
#include "model/VarLista.h"

using namespace VarFixture;

namespace
{
// The name that every fixture element with tag='t' carries. entryHex puts it, followed by a zero
// byte, at the front of each expected entry.
const QString tag = QStringLiteral("t");

// Builds a text of n '0' characters with a '1' at each index in set. Character i stands for bit i,
// so bits(24, {20}) is the flag stored as 0x00100000 in the bitString4 rows.
QString bits(int n, std::initializer_list<int> set)
{
    QString text(n, QLatin1Char('0'));
    for (int i : set)
        text[i] = QLatin1Char('1');
    return text;
}
} // namespace

// Bit string, list, IP and BACnet object variables, and the item lists.
class TestChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes_data();
    void bytes();
    void text_data();
    void text();
    void defaults_data();
    void defaults();
    void templateErrors_data();
    void templateErrors();
    void entryMismatch_data();
    void entryMismatch();
    void increment_data();
    void increment();
    void listResolution();
    void listItems();
};

void TestChoice::bytes_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("raw");    // the 8-byte block, 0xEE where nothing is written
    QTest::addColumn<QString>("entry");  // length and value bytes
    QTest::addColumn<QString>("loaded"); // the text read back

    // %1 takes the default flags and %2 an extra attribute. An empty %2 gives the
    // most-significant-byte-first layout, and byte_order='LSB' reverses it.
    const QString bs4 = QStringLiteral(
        "<v tipo='bitstring' tag='t' offset='2' storage_size='4' num_bits='24' default='%1' %2/>");
    const QString zero24 = bits(24, {});
    const QString flag20 = bits(24, {20});
    // Bit 20 is 0x00100000. Without byte_order the bytes 00 10 00 00 land at offsets 2..5. The
    // entry is the length byte 04 followed by the same four bytes.
    QTest::newRow("bitString4BE") << bs4.arg(zero24, QString()) << flag20 << "EEEE00100000EEEE"
                                  << "0400100000" << flag20;
    QTest::newRow("bitString4LE") << bs4.arg(zero24, "byte_order='LSB'") << flag20 << "EEEE00001000EEEE"
                                  << "0400001000" << flag20;
    const QString bs2 = QStringLiteral(
        "<v tipo='bitstring' tag='t' offset='2' storage_size='2' num_bits='16' default='%1' %2/>");
    const QString flags018 = bits(16, {0, 1, 8});
    // Bits 0, 1 and 8 make 0x0103, written 01 03 without byte_order and 03 01 with LSB. The 2-byte
    // field leaves offsets 4..7 at EE.
    QTest::newRow("bitString2BE") << bs2.arg(bits(16, {}), QString()) << flags018 << "EEEE0103EEEEEEEE"
                                  << "020103" << flags018;
    QTest::newRow("bitString2LE") << bs2.arg(bits(16, {}), "byte_order='LSB'") << flags018
                                  << "EEEE0301EEEEEEEE"
                                  << "020301" << flags018;
    // "10000001" sets bits 0 and 7, which is 0x81. With a single byte there is no order to choose.
    QTest::newRow("bitString1")
        << "<v tipo='bitstring' tag='t' offset='2' storage_size='1' num_bits='8' default='00000000'/>"
        << "10000001"
        << "EEEE81EEEEEEEEEE"
        << "0181"
        << "10000001";

    // %1 is the storage size under test and %2 an optional byte_order.
    const QString lista = QStringLiteral("<v tipo='lista' lista_id='1' tag='t' offset='2' storage_size='%1' "
                                         "default='0' %2/>");
    QTest::newRow("lista2BE") << lista.arg("2", QString()) << "4660"
                              << "EEEE1234EEEEEEEE"
                              << "021234"
                              << "4660";
    QTest::newRow("lista2LE") << lista.arg("2", "byte_order='LSB'") << "4660"
                              << "EEEE3412EEEEEEEE"
                              << "023412"
                              << "4660";
    // 300 is 0x012C. A one-byte field keeps only 0x2C, which reads back as 44.
    QTest::newRow("lista1KeepsLowByte") << lista.arg("1", QString()) << "300"
                                        << "EEEE2CEEEEEEEEEE"
                                        << "012C"
                                        << "44";
    // -2 in two bytes is FFFE, and a two-byte value reads back unsigned as 65534. The four-byte
    // row below reads FEFFFFFF back as -2.
    QTest::newRow("lista2ReadUnsigned") << lista.arg("2", QString()) << "-2"
                                        << "EEEEFFFEEEEEEEEE"
                                        << "02FFFE"
                                        << "65534";
    // Sizes without value bytes leave an empty entry so the stream stays readable.
    QTest::newRow("lista3CarriesNothing") << lista.arg("3", QString()) << "5"
                                          << "EEEEEEEEEEEEEEEE"
                                          << "00"
                                          << "0";
    // With four bytes and LSB, -2 is written FE FF FF FF and read back signed.
    QTest::newRow("lista4LE") << lista.arg("4", "byte_order='LSB'") << "-2"
                              << "EEEEFEFFFFFFEEEE"
                              << "04FEFFFFFF"
                              << "-2";

    const QString ip = QStringLiteral("<v tipo='ip' tag='t' offset='2' zero='false' default='10.0.0.1' %1/>");
    QTest::newRow("ipBE") << ip.arg(QString()) << "192.168.0.1"
                          << "EEEEC0A80001EEEE"
                          << "04C0A80001"
                          << "3232235521";
    QTest::newRow("ipLE") << ip.arg("byte_order='LSB'") << "192.168.0.1"
                          << "EEEE0100A8C0EEEE"
                          << "040100A8C0"
                          << "3232235521";

    // Analog Value (type 2), instance 5.
    const QString bacnet = QStringLiteral("<v tipo='bacnetobject' tag='t' offset='2' default='0' %1/>");
    // 8388613 is 2 shifted left by 22 (8388608) plus 5. Without byte_order it is written 00 80 00
    // 05.
    QTest::newRow("bacnetBE") << bacnet.arg(QString()) << "8388613"
                              << "EEEE00800005EEEE"
                              << "0400800005"
                              << "8388613";
    QTest::newRow("bacnetLE") << bacnet.arg("byte_order='LSB'") << "8388613"
                              << "EEEE05008000EEEE"
                              << "0405008000"
                              << "8388613";
}

// Checks both storage paths for one row: the raw block at the element's offset, and the tagged
// entry in a vxconfigs stream. Each path is read back by a variable that never saw the value.
void TestChoice::bytes()
{
    QFETCH(QString, xml);
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    QFETCH(QString, loaded);

    Equipamento eq;
    auto var = build(eq, xml);
    QVERIFY(var);
    QCOMPARE(errorOf([&] { var->SetValueAsString(text); }), QString());

    // Every byte starts as 0xEE, so any byte the variable does not write still shows EE in the
    // compared hex.
    VxBuffer block(8);
    for (uint32_t i = 0; i < 8; ++i)
        block.SetU8(i, 0xEE);
    var->SaveToBuffer_RAW(block);
    QCOMPARE(hexOf(block), raw);
    // A second variable built from the same element, so the value it shows can only come from the
    // block.
    auto fromRaw = build(eq, xml);
    fromRaw->LoadFromBuffer_RAW(block);
    QCOMPARE(fromRaw->GetValueAsString(), loaded);

    QCOMPARE(savedEntry(*var), entryHex(tag, entry));
    VxBuffer stream;
    // Another tag's one-byte entry comes first, so the reader has to step over an entry that is
    // not its own to find 't'.
    fillStream(stream, entryHex(QStringLiteral("outro"), QStringLiteral("0100")) + savedEntry(*var));
    auto fromEntry = build(eq, xml);
    fromEntry->LoadFromBuffer(stream);
    QCOMPARE(fromEntry->GetValueAsString(), loaded);
}

// shown is only compared when error is empty. A refused row must leave the earlier text in place.
void TestChoice::text_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown"); // the text after a successful set
    QTest::addColumn<QString>("error");

    // Four flags held in one byte; the default already differs from the rows' input.
    const QString bs = QStringLiteral("<v tipo='bitstring' storage_size='1' num_bits='4' default='0110'/>");
    QTest::newRow("bitStringFlags0and2") << bs << "1010"
                                         << "1010" << QString();
    // Any character other than '1' clears its flag, so "1x1y" reads as "1010".
    QTest::newRow("bitStringOtherCharsClear") << bs << "1x1y"
                                              << "1010" << QString();
    // Characters beyond num_bits are ignored.
    QTest::newRow("bitStringExtraIgnored") << bs << "10101111"
                                           << "1010" << QString();
    // A text shorter than num_bits is refused, and so is the empty text.
    QTest::newRow("bitStringTooShort")
        << bs << "10" << QString() << "Erro ao tentar escrever valor de bitstring.";
    QTest::newRow("bitStringEmpty") << bs << "" << QString() << "Erro ao tentar escrever valor de bitstring.";

    const QString lista = QStringLiteral("<v tipo='lista' lista_id='1' storage_size='4' default='0'/>");
    QTest::newRow("listaNumber") << lista << "7"
                                 << "7" << QString();
    QTest::newRow("listaNegative") << lista << "-2147483648"
                                   << "-2147483648" << QString();
    // 4294967295 fits 32 unsigned bits. It is stored as FFFFFFFF and shown signed as -1; one more
    // no longer fits.
    QTest::newRow("listaUnsignedItemValue") << lista << "4294967295"
                                            << "-1" << QString();
    QTest::newRow("listaTooBig") << lista << "4294967296" << QString()
                                 << "Impossível salvar valor '4294967296'";
    QTest::newRow("listaNotNumber") << lista << "abc" << QString() << "Impossível salvar valor 'abc'";
    // "1,5" is refused even under pt_BR, where the comma is the decimal mark, because text() runs
    // each row under three locales.
    QTest::newRow("listaDecimal") << lista << "1,5" << QString() << "Impossível salvar valor '1,5'";

    const QString ip = QStringLiteral("<v tipo='ip' zero='false' default='10.0.0.1'/>");
    const QString ipZero = QStringLiteral("<v tipo='ip' zero='true' default='10.0.0.1'/>");
    // The message the IP rows expect, with the rejected text placed in quotes.
    const QString badIp =
        QStringLiteral("Endereço IP inválido: '%1'. Use quatro números de 0 a 255 separados "
                       "por pontos.");
    QTest::newRow("ipDotted") << ip << "192.168.0.1"
                              << "3232235521" << QString();
    // A plain number is taken as the whole 32-bit address.
    QTest::newRow("ipPlainNumber") << ip << "3232235521"
                                   << "3232235521" << QString();
    QTest::newRow("ipHighest") << ip << "255.255.255.255"
                               << "4294967295" << QString();
    QTest::newRow("ipSpacesAround") << ip << " 10.0.0.2 "
                                    << "167772162" << QString();
    // With zero='false', the zero address is refused whether it is written dotted or as the plain
    // number 0.
    QTest::newRow("ipZeroRefused") << ip << "0.0.0.0" << QString()
                                   << "Não é permitido configurar IP com valor zerado";
    QTest::newRow("ipZeroNumberRefused")
        << ip << "0" << QString() << "Não é permitido configurar IP com valor zerado";
    QTest::newRow("ipZeroAllowed") << ipZero << "0.0.0.0"
                                   << "0" << QString();
    QTest::newRow("ipFieldAbove255") << ip << "192.168.0.256" << QString() << badIp.arg("192.168.0.256");
    QTest::newRow("ipThreeFields") << ip << "10.0.1" << QString() << badIp.arg("10.0.1");
    QTest::newRow("ipFiveFields") << ip << "10.0.0.1.1" << QString() << badIp.arg("10.0.0.1.1");
    QTest::newRow("ipEmptyField") << ip << "10..0.1" << QString() << badIp.arg("10..0.1");
    QTest::newRow("ipLetters") << ip << "10.0.a.1" << QString() << badIp.arg("10.0.a.1");
    // A sign inside a field is refused even though +1 would be in range.
    QTest::newRow("ipSignedField") << ip << "10.+1.0.1" << QString() << badIp.arg("10.+1.0.1");
    // Above 32 bits an IP number is refused. The BACnet rows below keep only the low 32 bits
    // instead.
    QTest::newRow("ipNumberAbove32Bits") << ip << "4294967296" << QString() << badIp.arg("4294967296");
    QTest::newRow("ipNegativeNumber") << ip << "-1" << QString() << badIp.arg("-1");
    QTest::newRow("ipEmpty") << ip << "" << QString() << badIp.arg("");

    const QString bacnet = QStringLiteral("<v tipo='bacnetobject' default='0'/>");
    QTest::newRow("bacnetNumber") << bacnet << "8388613"
                                  << "8388613" << QString();
    // 4294967301 is 2^32 + 5, so 5 is kept. Below, -1 is shown unsigned as 4294967295.
    QTest::newRow("bacnetLow32Bits") << bacnet << "4294967301"
                                     << "5" << QString();
    QTest::newRow("bacnetNegative") << bacnet << "-1"
                                    << "4294967295" << QString();
    QTest::newRow("bacnetNotNumber") << bacnet << "2:5" << QString() << "Impossível salvar valor '2:5'";
}

void TestChoice::text()
{
    QFETCH(QString, xml);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, error);

    // The texts take no regional form: the same under every locale.
    for (const char *locale : {"pt_BR", "de_DE", "en_US"}) {
        // The default locale is set before the variable is built, so both building and parsing
        // happen under it.
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        Equipamento eq;
        auto var = build(eq, xml);
        const QString before = var->GetValueAsString();
        QCOMPARE(errorOf([&] { var->SetValueAsString(input); }), error);
        // A refused text must leave the shown value as it was before the call.
        if (!error.isEmpty()) {
            QCOMPARE(var->GetValueAsString(), before);
            continue;
        }
        QCOMPARE(var->GetValueAsString(), shown);
        // Every text it shows is taken back unchanged.
        QCOMPARE(errorOf([&] { var->SetValueAsString(shown); }), QString());
        QCOMPARE(var->GetValueAsString(), shown);
    }
    // Puts back pt_BR, the locale TAVIX_TEST_MAIN is given, so later slots do not run under en_US.
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
}

void TestChoice::defaults_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("shown");
    // A value that differs from the default, set to make IsDefault false. An empty text skips that
    // step.
    QTest::addColumn<QString>("other");

    QTest::newRow("bitString") << "<v tipo='bitstring' storage_size='1' num_bits='4' default='1010'/>"
                               << "1010"
                               << "0000";
    // A default longer than num_bits keeps its first four characters.
    QTest::newRow("bitStringLongerDefault")
        << "<v tipo='bitstring' storage_size='1' num_bits='4' default='101011'/>"
        << "1010"
        << "1111";
    // With no flags, the empty default is valid and is shown as an empty text.
    QTest::newRow("bitStringNoFlags") << "<v tipo='bitstring' storage_size='1' num_bits='0' default=''/>"
                                      << ""
                                      << "";
    QTest::newRow("lista") << "<v tipo='lista' lista_id='1' storage_size='2' default='-3'/>"
                           << "-3"
                           << "7";
    QTest::newRow("ip") << "<v tipo='ip' zero='false' default='10.0.0.1'/>"
                        << "167772161"
                        << "10.0.0.2";
    // The default may also be a plain number, and zero='0' is read as false.
    QTest::newRow("ipPlainDefault") << "<v tipo='ip' zero='0' default='167772161'/>"
                                    << "167772161"
                                    << "1.1.1.1";
    // The template may hold 0.0.0.0 even where the user may not set it.
    QTest::newRow("ipZeroDefaultWithoutZeroFlag") << "<v tipo='ip' zero='False' default='0.0.0.0'/>"
                                                  << "0"
                                                  << "1.1.1.1";
    QTest::newRow("ipZeroFlagUpperCase") << "<v tipo='ip' zero='TRUE' default='1.2.3.4'/>"
                                         << "16909060"
                                         << "0.0.0.0";
    QTest::newRow("bacnet") << "<v tipo='bacnetobject' default='8388613'/>"
                            << "8388613"
                            << "1";
    // 4294967297 is 2^32 + 1, so the default keeps 1.
    QTest::newRow("bacnetLow32Bits") << "<v tipo='bacnetobject' default='4294967297'/>"
                                     << "1"
                                     << "2";
}

void TestChoice::defaults()
{
    QFETCH(QString, xml);
    QFETCH(QString, shown);
    QFETCH(QString, other);

    Equipamento eq;
    auto var = build(eq, xml);
    QVERIFY(var);
    QCOMPARE(var->GetValueAsString(), shown);
    QVERIFY(var->IsDefault());
    if (!other.isEmpty()) {
        // Makes the variable differ from its default so that LoadDefault has something to restore.
        var->SetValueAsString(other);
        QVERIFY(!var->IsDefault());
    }
    var->LoadDefault();
    QCOMPARE(var->GetValueAsString(), shown);
    QVERIFY(var->IsDefault());
}

void TestChoice::templateErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    // Each row's element must be refused while it is being built, with the exact message given.
    QTest::newRow("bitStringNoStorageSize") << "<v tipo='bitstring' num_bits='4' default='0000'/>"
                                            << "Atributo 'storage_size' ausente";
    // Storage size 3 is refused for a bit string, though a list accepts it (see
    // lista3CarriesNothing).
    QTest::newRow("bitStringStorageSize3")
        << "<v tipo='bitstring' storage_size='3' num_bits='4' default='0000'/>"
        << "Atributo 'storage_size' inválido: '3'";
    QTest::newRow("bitStringNoNumBits") << "<v tipo='bitstring' storage_size='4' default='0000'/>"
                                        << "Atributo 'num_bits' ausente";
    // More than 32 flags are refused.
    QTest::newRow("bitStringNumBits33") << "<v tipo='bitstring' storage_size='4' num_bits='33' default='0'/>"
                                        << "Atributo 'num_bits' inválido: '33'";
    // A default shorter than num_bits is refused, while a longer one is cut (see defaults).
    QTest::newRow("bitStringShortDefault")
        << "<v tipo='bitstring' storage_size='1' num_bits='4' default='10'/>"
        << "Atributo 'default' inválido: '10'";
    QTest::newRow("bitStringNoDefault") << "<v tipo='bitstring' storage_size='1' num_bits='4'/>"
                                        << "Atributo 'default' ausente";
    QTest::newRow("listaNoListaId") << "<v tipo='lista' storage_size='1' default='0'/>"
                                    << "Atributo 'lista_id' ausente";
    QTest::newRow("listaNoStorageSize") << "<v tipo='lista' lista_id='1' default='0'/>"
                                        << "Atributo 'storage_size' ausente";
    QTest::newRow("listaStorageSizeAbove8Bits")
        << "<v tipo='lista' lista_id='1' storage_size='260' default='0'/>"
        << "Atributo 'storage_size' inválido: '260'";
    QTest::newRow("listaNoDefault") << "<v tipo='lista' lista_id='1' storage_size='1'/>"
                                    << "Atributo 'default' ausente";
    // A default that is not a number gives a differently worded message than the attribute checks.
    QTest::newRow("listaBadDefault") << "<v tipo='lista' lista_id='1' storage_size='1' default='abc'/>"
                                     << "''abc'' is not a valid integer value";
    QTest::newRow("ipNoZero") << "<v tipo='ip' default='1.2.3.4'/>"
                              << "Atributo 'zero' ausente";
    QTest::newRow("ipZeroWord") << "<v tipo='ip' zero='sim' default='1.2.3.4'/>"
                                << "Atributo 'zero' inválido: 'sim'";
    QTest::newRow("ipNoDefault") << "<v tipo='ip' zero='1'/>"
                                 << "Atributo 'default' ausente";
    QTest::newRow("ipBadDefault") << "<v tipo='ip' zero='1' default='10.0.0'/>"
                                  << "Atributo 'default' inválido: '10.0.0'";
    QTest::newRow("bacnetNoDefault") << "<v tipo='bacnetobject'/>"
                                     << "Atributo 'default' ausente";
    QTest::newRow("bacnetBadDefault") << "<v tipo='bacnetobject' default='x'/>"
                                      << "''x'' is not a valid integer value";
}

void TestChoice::templateErrors()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    Equipamento eq;
    // build raises the UserError and errorOf returns its message. The built variable itself is
    // never used.
    QCOMPARE(errorOf([&] { build(eq, xml); }), error);
}

void TestChoice::entryMismatch_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("before"); // the value held before the load
    QTest::addColumn<QString>("entries");
    // The text shown after the stream is loaded. For every kind except IP, a bad or missing entry
    // falls back to the default.
    QTest::addColumn<QString>("after");

    const QString bs =
        QStringLiteral("<v tipo='bitstring' tag='t' storage_size='2' num_bits='4' default='0110'/>");
    // The entry holds one value byte where the storage size asks for two, so the variable reverts
    // to its default.
    QTest::newRow("bitStringWrongLength") << bs << "1111" << entryHex(tag, "01FF") << "0110";
    // Only tag 'u' is present, so 't' is never found.
    QTest::newRow("bitStringMissing") << bs << "1111" << entryHex("u", "020F00") << "0110";
    const QString lista =
        QStringLiteral("<v tipo='lista' tag='t' lista_id='1' storage_size='2' default='3'/>");
    QTest::newRow("listaWrongLength") << lista << "9" << entryHex(tag, "0400000001") << "3";
    // An empty text leaves a stream holding only the start and end markers.
    QTest::newRow("listaMissing") << lista << "9" << QString() << "3";
    // An address that cannot be read keeps the one held.
    const QString ip = QStringLiteral("<v tipo='ip' tag='t' zero='0' default='10.0.0.1'/>");
    QTest::newRow("ipWrongLengthKeeps") << ip << "1.2.3.4" << entryHex(tag, "020102") << "16909060";
    QTest::newRow("ipMissingKeeps") << ip << "1.2.3.4" << QString() << "16909060";
    const QString bacnet = QStringLiteral("<v tipo='bacnetobject' tag='t' default='7'/>");
    QTest::newRow("bacnetWrongLength") << bacnet << "9" << entryHex(tag, "03000001") << "7";
    QTest::newRow("bacnetMissing") << bacnet << "9" << QString() << "7";
}

void TestChoice::entryMismatch()
{
    QFETCH(QString, xml);
    QFETCH(QString, before);
    QFETCH(QString, entries);
    QFETCH(QString, after);

    Equipamento eq;
    auto var = build(eq, xml);
    // Sets a value that differs from the default first, so a fallback to the default shows in the
    // result.
    var->SetValueAsString(before);
    VxBuffer stream;
    fillStream(stream, entries);
    var->LoadFromBuffer(stream);
    QCOMPARE(var->GetValueAsString(), after);
}

void TestChoice::increment_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("start");
    QTest::addColumn<uint>("count");
    QTest::addColumn<QString>("result");

    const QString ip = QStringLiteral("<v tipo='ip' zero='1' default='0.0.0.0'/>");
    QTest::newRow("ipAdds") << ip << "10.0.0.1" << 2u << "167772163";
    // Addition wraps modulo 2^32, so the highest address plus 1 becomes 0. This element allows
    // zero.
    QTest::newRow("ipWraps") << ip << "255.255.255.255" << 1u << "0";
    QTest::newRow("bacnetAdds") << "<v tipo='bacnetobject' default='0'/>"
                                << "8388613" << 3u << "8388616";
    // Bit strings and lists ignore Increment and keep the value they had.
    QTest::newRow("bitStringNothing") << "<v tipo='bitstring' storage_size='1' num_bits='4' default='0000'/>"
                                      << "1000" << 1u << "1000";
    QTest::newRow("listaNothing") << "<v tipo='lista' lista_id='1' storage_size='1' default='0'/>"
                                  << "4" << 1u << "4";
}

void TestChoice::increment()
{
    QFETCH(QString, xml);
    QFETCH(QString, start);
    QFETCH(uint, count);
    QFETCH(QString, result);

    Equipamento eq;
    auto var = build(eq, xml);
    var->SetValueAsString(start);
    var->Increment(count);
    QCOMPARE(var->GetValueAsString(), result);
}

// Checks how a list variable finds its item list by lista_id, and that it still works when no list
// matches.
void TestChoice::listResolution()
{
    Equipamento eq;
    eq.lists.push_back(std::make_unique<Lista::ListaItens>(1));
    eq.lists.push_back(std::make_unique<Lista::ListaItens>(2));
    eq.lists.push_back(std::make_unique<Lista::ListaItens>(1)); // the first with an id wins

    // tipo is written 'Lista' with a capital letter and still builds a VarLista.
    auto found = build(eq, QStringLiteral("<v tipo='Lista' lista_id='1' storage_size='1' default='0'/>"));
    auto *lista = dynamic_cast<Var::VarLista *>(found.get());
    QVERIFY(lista);
    QCOMPARE(lista->GetTipo(), Var::TipoLista);
    // The pointer is the first list added with id 1, not the third.
    QCOMPARE(lista->GetLista(), eq.lists[0].get());

    // A list the template does not declare: the variable still works on its number.
    auto orphan =
        build(eq, QStringLiteral("<v tipo='lista' tag='t' lista_id='9' storage_size='1' default='2'/>"));
    lista = dynamic_cast<Var::VarLista *>(orphan.get());
    QVERIFY(lista);
    QCOMPARE(lista->GetLista(), nullptr);
    lista->SetValueAsString(QStringLiteral("5"));
    // The saved entry is the length 01 and the value 05, the same as with a list found.
    QCOMPARE(savedEntry(*lista), entryHex(tag, "0105"));
}

void TestChoice::listItems()
{
    // A list with no items: At(0) throws std::out_of_range because there is nothing to return.
    Lista::ListaItens empty(3);
    QCOMPARE(empty.GetId(), 3u);
    QCOMPARE(empty.Count(), 0u);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, empty.At(0));

    // Items keep the order they were added in, and two of them may share the value 1.
    Lista::ListaItens list(7);
    list.Add(QStringLiteral("Desligado"), 0);
    list.Add(QStringLiteral("Ligado"), 1);
    list.Add(QStringLiteral("Também ligado"), 1);
    QCOMPARE(list.Count(), 3u);
    QCOMPARE(list.At(1).descricao, QStringLiteral("Ligado"));
    QCOMPARE(list.At(1).valor, 1u);
    QCOMPARE(list.At(2).descricao, QStringLiteral("Também ligado"));
    // At also throws for any index equal to or above Count.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.At(3));
}

TAVIX_TEST_MAIN(TestChoice, "pt_BR")
#include "tst_choice.moc"
