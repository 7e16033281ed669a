// String, password and heading variables: bytes, text forms, messages and defaults.
#include "TestMain.h"
#include "VarFixture.h"

#include "model/VarText.h"

using namespace VarFixture;

namespace
{

// Shared head of the string templates. offset 1 puts the field after one untouched byte in every
// raw block below, and 'xy' is the default that refused input leaves in place. Rows append
// max_size and fixed.
const QString stringAttrs =
    QStringLiteral("tipo='string' descricao='Nome' tag='nm' offset='1' default='xy' ");
// Shared head of the password templates. The decimal default 1234 is held as the number 0x04D2, so
// untouched values show as 04D2, while typed digits such as 1234 keep their own digits. Rows
// append storage_size and, in senhaBytes, byte_order.
const QString senhaAttrs = QStringLiteral(
    "tipo='senha' descricao='Senha' tag='pw' offset='1' min='0' max='9999' decimais='0' default='1234' ");

} // namespace

class TestText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // senhaText switches the default locale for each row, so every test ends by restoring pt_BR.
    // Without this, a later test would parse numbers under the last row's locale.
    void cleanup() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    void factory_data();
    void factory();
    void templateErrors_data();
    void templateErrors();

    void stringRaw_data();
    void stringRaw();
    void stringRawLoad_data();
    void stringRawLoad();
    void stringEntry_data();
    void stringEntry();
    void stringEntryTooLong();
    void stringEntryLoad_data();
    void stringEntryLoad();
    void stringText_data();
    void stringText();
    void stringDefault();

    void senhaBytes_data();
    void senhaBytes();
    void senhaEntryLoad_data();
    void senhaEntryLoad();
    void senhaText_data();
    void senhaText();
    void senhaDefault();

    void separador();
    void roundTrip_data();
    void roundTrip();
};

void TestText::factory_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<int>("tipo");
    // Type names match regardless of case ('STRING', 'Separador'). A password builds a variable
    // that reports the unsigned type rather than a type of its own.
    QTest::newRow("string") << stringAttrs + "max_size='5' fixed='false'" << int(Var::TipoString);
    QTest::newRow("stringUpperCase") << "tipo='STRING' max_size='5' fixed='0' default=''"
                                     << int(Var::TipoString);
    QTest::newRow("senhaSharesUnsignedCode") << senhaAttrs + "storage_size='2'" << int(Var::TipoUnsigned);
    QTest::newRow("separador") << "tipo='Separador' descricao='Rede' offset='2'" << int(Var::TipoSeparador);
}

void TestText::factory()
{
    QFETCH(QString, attrs);
    QFETCH(int, tipo);
    // build parses the attribute text into a variable, and QVERIFY guards the dereference below.
    const auto v = build(attrs);
    QVERIFY(v);
    QCOMPARE(int(v->GetTipo()), tipo);
}

void TestText::templateErrors_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("message");
    // Each row leaves out one required attribute or gives one that fails to parse. The expected
    // text is the whole message that build raises.
    QTest::newRow("stringWithoutMaxSize") << "tipo='string' fixed='true' default=''"
                                          << "Atributo 'max_size' ausente";
    QTest::newRow("stringWithoutFixed") << "tipo='string' max_size='4' default=''"
                                        << "Atributo 'fixed' ausente";
    QTest::newRow("stringWithoutDefault") << "tipo='string' max_size='4' fixed='true'"
                                          << "Atributo 'default' ausente";
    QTest::newRow("fixedNotTruth") << "tipo='string' max_size='4' fixed='sim' default=''"
                                   << "Atributo 'fixed' inválido: 'sim'";
    // A default outside Latin-1 is refused when the template is read, as typed text is refused
    // later.
    QTest::newRow("defaultNotLatin1") << "tipo='string' max_size='4' fixed='1' default='5 €'"
                                      << "Atributo 'default' inválido: '5 €'";
    QTest::newRow("senhaDefaultNotNumber")
        << "tipo='senha' storage_size='2' min='0' max='9' decimais='0' default='1A'"
        << "Erro ao converter valor padão para número";
    QTest::newRow("senhaSizeTooLarge")
        << "tipo='senha' storage_size='258' min='0' max='9' decimais='0' default='1'"
        << "Atributo 'storage_size' inválido: '258'";
    QTest::newRow("senhaWithoutMin") << "tipo='senha' storage_size='2' max='9' decimais='0' default='1'"
                                     << "Atributo 'min' ausente";
    QTest::newRow("senhaWithoutDecimais") << "tipo='senha' storage_size='2' min='0' max='9' default='1'"
                                          << "Atributo 'decimais' ausente";
}

void TestText::templateErrors()
{
    QFETCH(QString, attrs);
    QFETCH(QString, message);
    // errorOf runs the lambda and returns the raised message, so one comparison checks both that
    // build failed and why.
    QCOMPARE(errorOf([&] { build(attrs); }), message);
}

void TestText::stringRaw_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes"); // a block of 8 bytes, the field at offset 1
    // With fixed, the bytes after the terminating zero up to max_size are spaces: "ab" in a
    // five-byte field gives 61 62 00 20 20, and offset 6 stays FF.
    QTest::newRow("fixedPadsWithSpaces") << "max_size='5' fixed='true'"
                                         << "ab"
                                         << "FF61620020 20FFFF";
    QTest::newRow("notFixedLeavesRest") << "max_size='5' fixed='false'"
                                        << "ab"
                                        << "FF616200FF FFFFFF";
    // A text of exactly max_size characters writes its zero one byte past the field, at offset 6,
    // so the field can use max_size + 1 bytes.
    QTest::newRow("full") << "max_size='5' fixed='TRUE'"
                          << "abcde"
                          << "FF6162636465 00FF";
    // Empty text writes only the zero. Without fixed, nothing else changes.
    QTest::newRow("empty") << "max_size='5' fixed='False'"
                           << ""
                           << "FF00FFFFFF FFFFFF";
    // é is written as the single byte E9, its Latin-1 code.
    QTest::newRow("latin1") << "max_size='5' fixed='0'" << QStringLiteral("é") << "FFE900FFFF FFFFFF";
    // Trailing spaces are stored before the zero as typed and read back unchanged, since loading
    // does not trim.
    QTest::newRow("trailingSpaces") << "max_size='5' fixed='1'"
                                    << "a  "
                                    << "FF61202000 20FFFF";
}

void TestText::stringRaw()
{
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    const auto v = build(stringAttrs + attrs);
    v->SetValueAsString(text);
    // block(8) gives eight bytes that read FF wherever nothing is written, so the expected hex
    // shows exactly which bytes the save touched.
    auto buf = block(8);
    v->SaveToBuffer_RAW(*buf);
    // remove(' ') drops the spaces that only group the expected hex for reading.
    QCOMPARE(buf->ToHex(), bytes.remove(' '));
    // Resetting to the default first makes the load, not the earlier SetValueAsString, the source
    // of the compared text.
    v->LoadDefault();
    v->LoadFromBuffer_RAW(*buf);
    QCOMPARE(v->GetValueAsString(), text);
}

void TestText::stringRawLoad_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("bytes"); // the field at offset 1
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Without a zero, the read stops after max_size bytes: of 41 to 45, only the four bytes of
    // ABCD are taken.
    QTest::newRow("stopsAtMaxSize") << "max_size='4' fixed='false'"
                                    << "FF4142434445"
                                    << "ABCD"
                                    << "";
    QTest::newRow("fixedKeepsSpaces") << "max_size='5' fixed='true'"
                                      << "FF6162202000"
                                      << "ab  "
                                      << "";
    // A leading zero loads as empty text, not as the default 'xy'.
    QTest::newRow("emptyNotDefault") << "max_size='5' fixed='true'"
                                     << "FF00"
                                     << ""
                                     << "";
    QTest::newRow("latin1") << "max_size='5' fixed='true'"
                            << "FFE90041" << QStringLiteral("é") << "";
    // Only two bytes follow offset 1 and neither is a zero, so the read runs past the end and
    // raises Buffer overflow!.
    QTest::newRow("pastTheEnd") << "max_size='5' fixed='true'"
                                << "FF6162"
                                << ""
                                << "Buffer overflow!";
}

void TestText::stringRawLoad()
{
    QFETCH(QString, attrs);
    QFETCH(QString, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const auto v = build(stringAttrs + attrs);
    VxBuffer buf;
    buf.FromHex(bytes);
    QCOMPARE(errorOf([&] { v->LoadFromBuffer_RAW(buf); }), error);
    // On error the value is not compared, because the rows give no expectation for it.
    if (error.isEmpty()) QCOMPARE(v->GetValueAsString(), text);
}

void TestText::stringEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");
    // An entry is the tag with its zero, a length counting the text and its zero, then the text
    // and the zero. For "ab" the length is 03.
    QTest::newRow("ab") << "ab"
                        << "6E6D00 03 616200";
    QTest::newRow("empty") << ""
                           << "6E6D00 01 00";
    // é is the one byte E9, so "pé" also has length 03.
    QTest::newRow("latin1") << QStringLiteral("pé") << "6E6D00 03 70E900";
}

void TestText::stringEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);
    const auto v = build(stringAttrs + "max_size='5' fixed='true'");
    v->SetValueAsString(text);
    entry.remove(' ');
    // The saved entry is compared as tag-prefixed hex, and stream wraps the same hex for
    // LoadFromBuffer.
    QCOMPARE(savedEntry(*v), entry);
    v->LoadDefault();
    auto buf = stream(entry);
    v->LoadFromBuffer(*buf);
    QCOMPARE(v->GetValueAsString(), text);
}

void TestText::stringEntryTooLong()
{
    // max_size 70000 lets the text reach the entry's length limit before the field's own limit
    // would cut it.
    const auto v = build(stringAttrs + "max_size='70000' fixed='0'");
    v->SetValueAsString(QString(65534, QLatin1Char('a')));
    // A length above 254 takes three bytes, FF and two more. The largest text saved is therefore
    // 65534 characters, whose length with the zero, 65535, is the largest two-byte value. Each
    // byte is two hex characters.
    QCOMPARE(savedEntry(*v).size(), (3 + 3 + 65535) * 2); // "nm", FF FF FF, the text and its zero
    v->SetValueAsString(QString(65535, QLatin1Char('a')));
    VxBuffer buf;
    QCOMPARE(errorOf([&] { v->SaveToBuffer(buf); }),
             QStringLiteral("Texto de 'Nome' longo demais para ser salvo: 65535 caracteres (máximo 65534)"));
    // The refused save leaves the buffer empty: nothing, not even the tag, is written before the
    // length check fails.
    QCOMPARE(buf.GetSize(), 0u);
}

void TestText::stringEntryLoad_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("text");
    // When the stream lacks the "nm" tag, the value becomes empty rather than staying at the
    // default 'xy'.
    QTest::newRow("missingTagGivesEmpty") << "787800 02 6100"
                                          << "";
    // The entry's length bounds the read, not the zero: length 02 takes "ab" and ignores the "c"
    // that follows.
    QTest::newRow("shortLength") << "6E6D00 02 61626300"
                                 << "ab";
    // An eight-byte entry is cut to max_size, five characters.
    QTest::newRow("cutToMaxSize") << "6E6D00 08 61626364656667 00"
                                  << "abcde";
    // A zero inside the announced length ends the text early, at "a".
    QTest::newRow("zeroEndsEarly") << "6E6D00 05 6100636400"
                                   << "a";
    // The lookup skips an earlier entry with another tag and reads the matching one.
    QTest::newRow("afterOtherEntry") << "787800 02 6100 6E6D00 03 7A7A00"
                                     << "zz";
}

void TestText::stringEntryLoad()
{
    QFETCH(QString, entries);
    QFETCH(QString, text);
    const auto v = build(stringAttrs + "max_size='5' fixed='true'");
    auto buf = stream(entries.remove(' '));
    v->LoadFromBuffer(*buf);
    QCOMPARE(v->GetValueAsString(), text);
}

void TestText::stringText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    // max_size is 4 in this test, so "abcdef" keeps "abcd".
    QTest::newRow("cutToMaxSize") << "abcdef"
                                  << "abcd"
                                  << "";
    QTest::newRow("latin1Kept") << QStringLiteral("ÀÿÇ") << QStringLiteral("ÀÿÇ") << "";
    QTest::newRow("spacesKept") << " a "
                                << " a "
                                << "";
    // A refused character leaves the previous value, the default 'xy', in place. The message names
    // the first character above U+00FF.
    QTest::newRow("euroRefused") << QStringLiteral("5 €") << "xy"
                                 << QStringLiteral(
                                        "Caractere '€' não permitido em 'Nome': o equipamento aceita "
                                        "apenas caracteres até U+00FF (Latin-1).");
    // The check covers the whole input, so Ł is still refused even though it comes after the first
    // four characters and the cut would drop it.
    QTest::newRow("beyondMaxSizeStillRefused")
        << QStringLiteral("abcdŁ") << "xy"
        << QStringLiteral("Caractere 'Ł' não permitido em 'Nome': o equipamento aceita apenas caracteres até "
                          "U+00FF (Latin-1).");
    // A character above U+FFFF is reported whole, not as one half of its surrogate pair.
    QTest::newRow("emojiRefused") << QStringLiteral("a\U0001F600") << "xy"
                                  << QStringLiteral(
                                         "Caractere '\U0001F600' não permitido em 'Nome': o equipamento "
                                         "aceita apenas caracteres até U+00FF (Latin-1).");
    // NUL is inside Latin-1 yet refused, and the message shows it as U+0000 rather than as a raw
    // character.
    QTest::newRow("nulRefused") << QString(QChar(0)) + "a"
                                << "xy"
                                << QStringLiteral("Caractere 'U+0000' não permitido em 'Nome': o equipamento "
                                                  "aceita apenas caracteres até U+00FF (Latin-1).");
}

void TestText::stringText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    const auto v = build(stringAttrs + "max_size='4' fixed='true'");
    QCOMPARE(errorOf([&] { v->SetValueAsString(text); }), error);
    QCOMPARE(v->GetValueAsString(), shown);
}

void TestText::stringDefault()
{
    const auto v = build(stringAttrs + "max_size='4' fixed='true'");
    QCOMPARE(v->GetValueAsString(), QStringLiteral("xy"));
    QVERIFY(v->IsDefault());
    // "xy " differs from the default only by its trailing space, so IsDefault compares the exact
    // text.
    v->SetValueAsString(QStringLiteral("xy "));
    QVERIFY(!v->IsDefault());
    // Increment has no effect on a string value.
    v->Increment(3);
    QCOMPARE(v->GetValueAsString(), QStringLiteral("xy "));
    v->LoadDefault();
    QVERIFY(v->IsDefault());

    // A default longer than the field is what the device would hold: its first max_size characters.
    const auto longer = build("tipo='string' max_size='3' fixed='true' default='abcdef'");
    // The default 'abcdef' is cut to max_size when built, giving "abc".
    QCOMPARE(longer->GetValueAsString(), QStringLiteral("abc"));
    // Four bytes hold three characters and the zero of a full field.
    VxBuffer buf(4);
    longer->SaveToBuffer_RAW(buf);
    longer->LoadFromBuffer_RAW(buf);
    // After the raw round trip the value still counts as default, so IsDefault compares against
    // the cut default, not the six-character template value.
    QVERIFY(longer->IsDefault());
}

void TestText::senhaBytes_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("raw");   // a block of 6 bytes, the field at offset 1
    QTest::addColumn<QString>("entry"); // after the tag
    QTest::addColumn<QString>("loaded");
    // Typed "1234" is stored as the bytes 12 34, most significant first unless byte_order is LSB.
    QTest::newRow("size2Msb") << "storage_size='2'"
                              << "FF1234FFFFFF"
                              << "02 1234"
                              << "1234";
    QTest::newRow("size2Lsb") << "storage_size='2' byte_order='LSB'"
                              << "FF3412FFFFFF"
                              << "02 3412"
                              << "1234";
    // byte_order is matched case-sensitively: 'lsb' is not taken as LSB, so the bytes come out in
    // MSB order.
    QTest::newRow("size2Lowercase") << "storage_size='2' byte_order='lsb'"
                                    << "FF1234FFFFFF"
                                    << "02 1234"
                                    << "1234";
    // With one byte only the low byte, 34, is kept, and it loads back as 0034, still four digits.
    QTest::newRow("size1KeepsLowByte") << "storage_size='1'"
                                       << "FF34FFFFFFFF"
                                       << "01 34"
                                       << "0034";
    // Four bytes pad with leading zeros: 00 00 12 34.
    QTest::newRow("size4Msb") << "storage_size='4'"
                              << "FF00001234FF"
                              << "04 00001234"
                              << "1234";
    QTest::newRow("size4Lsb") << "storage_size='4' byte_order='LSB'"
                              << "FF34120000FF"
                              << "04 34120000"
                              << "1234";
    // An entry that announced 3 bytes and held none would corrupt the stream after it.
    QTest::newRow("size3EmptyEntry") << "storage_size='3'"
                                     << "FFFFFFFFFFFF"
                                     << "00"
                                     << "04D2";
}

void TestText::senhaBytes()
{
    QFETCH(QString, attrs);
    QFETCH(QString, raw);
    QFETCH(QString, entry);
    QFETCH(QString, loaded);
    const auto v = build(senhaAttrs + attrs);
    v->SetValueAsString(QStringLiteral("1234"));
    // block(6) reads FF wherever the save writes nothing. With storage_size 3 the block stays all
    // FF and the entry length is 00, so both loads give the default 04D2.
    auto buf = block(6);
    v->SaveToBuffer_RAW(*buf);
    QCOMPARE(buf->ToHex(), raw);
    // entryHex puts the "pw" tag before the row's length and bytes, so each row lists only what
    // follows the tag.
    entry = entryHex(QStringLiteral("pw"), entry);
    QCOMPARE(savedEntry(*v), entry);

    // Both loads start from the default.
    v->SetValueAsString(QStringLiteral("7"));
    // Loading replaces the "7" set just before, so the expected text shows what a read yields for
    // each size and byte order.
    v->LoadFromBuffer_RAW(*buf);
    QCOMPARE(v->GetValueAsString(), loaded);
    v->SetValueAsString(QStringLiteral("7"));
    auto s = stream(entry);
    v->LoadFromBuffer(*s);
    QCOMPARE(v->GetValueAsString(), loaded);
}

void TestText::senhaEntryLoad_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("shown");
    QTest::newRow("matching") << "707700 02 4321"
                              << "4321";
    // An entry whose length differs from storage_size is not read. The value becomes the default
    // 04D2, not the "11" set before the load.
    QTest::newRow("wrongLengthKeepsDefault") << "707700 04 00004321"
                                             << "04D2";
    // A missing tag also yields the default.
    QTest::newRow("missingKeepsDefault") << "787800 02 4321"
                                         << "04D2";
    // FFFF loads as 65535 and shows as FFFF even though max is 9999, so loading skips the range
    // check that typed text gets.
    QTest::newRow("readsAsUnsigned") << "707700 02 FFFF"
                                     << "FFFF";
}

void TestText::senhaEntryLoad()
{
    QFETCH(QString, entries);
    QFETCH(QString, shown);
    const auto v = build(senhaAttrs + "storage_size='2'");
    // Setting "11" first shows that each row's outcome comes from the load, not from the earlier
    // value.
    v->SetValueAsString(QStringLiteral("11"));
    auto buf = stream(entries.remove(' '));
    v->LoadFromBuffer(*buf);
    QCOMPARE(v->GetValueAsString(), shown);
}

void TestText::senhaText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::newRow("digits") << "pt_BR"
                            << "1234"
                            << "1234"
                            << "";
    QTest::newRow("leadingZeros") << "pt_BR"
                                  << "0042"
                                  << "0042"
                                  << "";
    // Typed digits are padded with zeros to four digits.
    QTest::newRow("short") << "pt_BR"
                           << "7"
                           << "0007"
                           << "";
    // Blanks around the digits are trimmed.
    QTest::newRow("blanks") << "pt_BR"
                            << " 99 "
                            << "0099"
                            << "";
    // The typed text is read as a decimal number for the range check: 12345 exceeds max 9999, so
    // the value stays the default 04D2.
    QTest::newRow("aboveMax") << "pt_BR"
                              << "12345"
                              << "04D2"
                              << "Valor da variável 'Senha' deve estar entre 0 e 9999 V = 12345";
    // Hexadecimal letters are refused, even though values are shown with hexadecimal digits.
    QTest::newRow("hexLetters") << "pt_BR"
                                << "12AB"
                                << "04D2"
                                << "''12AB'' is not a valid integer value";
    QTest::newRow("empty") << "pt_BR"
                           << ""
                           << "04D2"
                           << "'''' is not a valid integer value";
    // Group separators of the current locale are refused, under de_DE and en_US alike.
    QTest::newRow("groupSeparator") << "de_DE"
                                    << "1.234"
                                    << "04D2"
                                    << "''1.234'' is not a valid integer value";
    QTest::newRow("groupSeparatorEnglish") << "en_US"
                                           << "1,234"
                                           << "04D2"
                                           << "''1,234'' is not a valid integer value";
    QTest::newRow("digitsEnglish") << "en_US"
                                   << "9999"
                                   << "9999"
                                   << "";
}

void TestText::senhaText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    // The locale is set before build, so both the template and the typed text are read under it.
    // cleanup restores pt_BR afterwards.
    QLocale::setDefault(QLocale(locale));
    const auto v = build(senhaAttrs + "storage_size='2'");
    QCOMPARE(errorOf([&] { v->SetValueAsString(text); }), error);
    QCOMPARE(v->GetValueAsString(), shown);
}

void TestText::senhaDefault()
{
    // The default is a number, not typed digits: 1234 is 0x04D2.
    const auto v = build(senhaAttrs + "storage_size='2'");
    QCOMPARE(v->GetValueAsString(), QStringLiteral("04D2"));
    QVERIFY(v->IsDefault());
    v->SetValueAsString(QStringLiteral("1234"));
    QVERIFY(!v->IsDefault());
    // Increment has no effect on a password value either.
    v->Increment(1);
    QCOMPARE(v->GetValueAsString(), QStringLiteral("1234"));
    v->LoadDefault();
    QVERIFY(v->IsDefault());
    // A default of 0 shows as 0000.
    QCOMPARE(
        build("tipo='senha' storage_size='2' min='0' max='9' decimais='0' default='0'")->GetValueAsString(),
        QStringLiteral("0000"));

    // A negative code passes the range but has no hexadecimal digits.
    const auto negative = build("tipo='senha' storage_size='4' min='-10' max='10' decimais='0' default='0'");
    QCOMPARE(errorOf([&] { negative->SetValueAsString(QStringLiteral("-5")); }),
             QStringLiteral("Impossível salvar valor '-5'"));
    // The refused value leaves the default in place, shown as 0000 even with storage_size 4.
    QCOMPARE(negative->GetValueAsString(), QStringLiteral("0000"));
}

void TestText::separador()
{
    const auto v = build("tipo='separador' descricao='Rede' offset='2' tag='sp'");
    // offset is a field read directly, and a heading still parses it from the template.
    QCOMPARE(v->offset, 2u);
    // A heading ignores any text: its value stays empty and default.
    v->SetValueAsString(QStringLiteral("texto"));
    QCOMPARE(v->GetValueAsString(), QString());
    QVERIFY(v->IsDefault());
    auto raw = block(4);
    v->SaveToBuffer_RAW(*raw);
    v->LoadFromBuffer_RAW(*raw);
    // Neither the raw save nor the load touches the block, which stays all FF.
    QCOMPARE(raw->ToHex(), QStringLiteral("FFFFFFFF"));
    VxBuffer entry;
    v->SaveToBuffer(entry);
    // Nor does a heading write a stream entry, not even its tag.
    QCOMPARE(entry.GetSize(), 0u);
    auto s = stream(QString());
    // Loading from an empty stream, Increment and LoadDefault all complete without raising an
    // error.
    v->LoadFromBuffer(*s);
    v->Increment(1);
    v->LoadDefault();
    QVERIFY(v->IsDefault());
}

void TestText::roundTrip_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << stringAttrs + "max_size='10' fixed='true'" << QStringLiteral(" Sala é 1 ");
    QTest::newRow("stringEmpty") << stringAttrs + "max_size='10' fixed='false'" << QString();
    QTest::newRow("senha") << senhaAttrs + "storage_size='4'" << QStringLiteral("0815");
    // The heading row checks that its empty text survives the same round trip.
    QTest::newRow("separador") << QStringLiteral("tipo='separador'") << QString();
}

void TestText::roundTrip()
{
    QFETCH(QString, attrs);
    QFETCH(QString, text);
    const auto v = build(attrs);
    // The text shown by one variable is typed into a fresh one built from the same template. Both
    // must show it, and it must equal the first typed text, so no row loses or reformats
    // characters, such as the leading zero of 0815.
    v->SetValueAsString(text);
    const QString shown = v->GetValueAsString();
    const auto other = build(attrs);
    other->SetValueAsString(shown);
    QCOMPARE(other->GetValueAsString(), shown);
    QCOMPARE(shown, text);
}

TAVIX_TEST_MAIN(TestText, "pt_BR")
#include "tst_text.moc"
