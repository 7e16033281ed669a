/*
 * Tests the struct variable, a record of fixed byte size whose members are built from nested
 * templates by the same factory. Saving writes a single vxconfigs entry holding the whole record,
 * with each member at its offset and zeros in the gaps. Loading reads each member back from the
 * entry. Nested structs place their members relative to their own offset in the enclosing record.
 * The struct has no text value of its own, and its raw block slots do nothing but emit a notice.
 * `init` and `cleanup` install and remove a `Notifier` handler that collects those notices into
 * `notified`.
 */
#include "TestMain.h"
#include "VarFixture.h"
#include "common/Notifier.h"
#include "model/ListaItens.h"
#include "model/VarLista.h"
#include "model/VarStruct.h"

using namespace VarFixture;

namespace
{
std::unique_ptr<Var::VarStruct> record(Equipamento &eq, const QString &attrs, const QString &members)
{
    // Returns null when the factory builds anything other than a `VarStruct`.
    auto var = build(eq, QStringLiteral("<v tipo='struct' tag='s' %1>%2</v>").arg(attrs, members));
    return std::unique_ptr<Var::VarStruct>(dynamic_cast<Var::VarStruct *>(var.release()));
}

// A 2-byte list value at 0 and a 4-byte object identifier at 2, both big-endian.
const QString twoMembers =
    QStringLiteral("<v tipo='lista' lista_id='1' offset='0' storage_size='2' default='1'/>"
                   "<v tipo='bacnetobject' offset='2' default='2'/>");
} // namespace

// The struct variable: members built through the factory, one vxconfigs entry holding the
// record, and notices instead of the raw operations.
class TestStruct : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void members();
    void entry_data();
    void entry();
    void numericMembers();
    void loadEntry();
    void missingEntryKeepsMembers();
    void memberBeyondRecord();
    void nestedRecord();
    void nestedRecordBounds_data();
    void nestedRecordBounds();
    void noValueOfItsOwn();
    void notices();
    void templateErrors_data();
    void templateErrors();

private:
    // Notices gathered since `init`. Tests that expect none check that it is empty.
    QStringList notified;
};

void TestStruct::init()
{
    notified.clear();
    // Each test starts with an empty list and a handler that appends to it.
    Notifier::setHandler([this](const QString &message) { notified << message; });
}

void TestStruct::cleanup()
{
    // Removes the handler, so a callback that captures this test object is not left installed once
    // the test ends.
    Notifier::setHandler(nullptr);
}

void TestStruct::members()
{
    Equipamento eq;
    eq.lists.push_back(std::make_unique<Lista::ListaItens>(1));
    // An unknown "tipo", a comment and text do not become members nor stop the others.
    auto var = record(
        eq, QStringLiteral("size='12'"),
        QStringLiteral("<v tipo='lista' lista_id='1' storage_size='1' default='4'/>"
                       "<v tipo='banana' default='1'/><!-- nota -->texto"
                       "<v tipo='STRUCT' tag='n' size='2'><v tipo='ip' zero='1' default='1.2.3.4'/></v>"
                       "<v tipo='ip' offset='8' zero='1' default='10.0.0.1'/>"));
    QVERIFY(var);
    QCOMPARE(var->GetTipo(), Var::TipoStruct);
    // Three members: the list, the 'STRUCT' spelled in capitals, and the ip. The unknown 'banana'
    // type, the comment and the text are dropped.
    QCOMPARE(var->Count(), 3u);
    // Members find the device's lists through the factory.
    auto *lista = dynamic_cast<Var::VarLista *>(&var->At(0));
    QVERIFY(lista);
    QCOMPARE(lista->GetLista(), eq.lists[0].get());
    auto *nested = dynamic_cast<Var::VarStruct *>(&var->At(1));
    QVERIFY(nested);
    QCOMPARE(nested->Count(), 1u);
    QCOMPARE(var->At(2).GetValueAsString(), QStringLiteral("167772161"));
    // Three members means `At` accepts 0 to 2 only.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, var->At(3));

    // LoadDefault reaches every member; Increment reaches none.
    var->At(0).SetValueAsString(QStringLiteral("9"));
    var->At(2).SetValueAsString(QStringLiteral("10.0.0.5"));
    var->Increment(1);
    QCOMPARE(var->At(2).GetValueAsString(), QStringLiteral("167772165"));
    var->LoadDefault();
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("4"));
    QCOMPARE(var->At(2).GetValueAsString(), QStringLiteral("167772161"));
}

void TestStruct::entry_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("entry"); // length and record

    // Six bytes: the 2-byte member holds 0x1234 at offset 0, and the 4-byte member holds
    // 0x3F800000 at offset 2, both big-endian.
    QTest::newRow("membersFillRecord") << "6"
                                       << "06 1234 3F800000";
    // Bytes no member covers are zero.
    QTest::newRow("gapsAreZero") << "9"
                                 << "09 1234 3F800000 000000";
    // A length of 300 does not fit one byte. It is written as FF and then 2C01, which is 0x012C =
    // 300, low byte first. That is followed by the 6 member bytes and 294 zero bytes.
    QTest::newRow("longLength") << "300"
                                << "FF2C01 1234 3F800000" + QString(2 * 294, QLatin1Char('0'));
}

void TestStruct::entry()
{
    QFETCH(QString, size);
    QFETCH(QString, entry);
    entry.remove(QLatin1Char(' '));

    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='%1'").arg(size), twoMembers);
    var->At(0).SetValueAsString(QStringLiteral("4660"));       // 0x1234
    var->At(1).SetValueAsString(QStringLiteral("1065353216")); // 0x3F800000
    QCOMPARE(savedEntry(*var), entryHex("s", entry));

    // Read back into a fresh struct, between other entries.
    VxBuffer stream;
    fillStream(stream, entryHex("a", "0101") + savedEntry(*var) + entryHex("b", "0102"));
    auto back = record(eq, QStringLiteral("size='%1'").arg(size), twoMembers);
    back->LoadFromBuffer(stream);
    QCOMPARE(back->At(0).GetValueAsString(), QStringLiteral("4660"));
    QCOMPARE(back->At(1).GetValueAsString(), QStringLiteral("1065353216"));
    // Going through entries raises no notices.
    QVERIFY(notified.isEmpty());
}

void TestStruct::numericMembers()
{
    Equipamento eq;
    auto var =
        record(eq, QStringLiteral("size='6'"),
               QStringLiteral("<v tipo='unsigned' offset='0' storage_size='2'/>"
                              "<v tipo='float' offset='2' min='-10' max='10' decimais='1' default='0'/>"));
    QCOMPARE(var->Count(), 2u);
    var->At(0).SetValueAsString(QStringLiteral("4660"));
    // Formats 1.0 with the test locale, so the decimal separator is whatever that locale uses. The
    // float is stored as the IEEE-754 single 0x3F800000.
    var->At(1).SetValueAsString(QLocale().toString(1.0, 'f', 1));
    QCOMPARE(savedEntry(*var), entryHex("s", "06 1234 3F800000"));

    VxBuffer stream;
    fillStream(stream, savedEntry(*var));
    auto back =
        record(eq, QStringLiteral("size='6'"),
               QStringLiteral("<v tipo='unsigned' offset='0' storage_size='2'/>"
                              "<v tipo='float' offset='2' min='-10' max='10' decimais='1' default='0'/>"));
    back->LoadFromBuffer(stream);
    QCOMPARE(back->At(0).GetValueAsString(), QStringLiteral("4660"));
    // Compares against the original's text rather than a literal, so the check does not depend on
    // the locale's number format.
    QCOMPARE(back->At(1).GetValueAsString(), var->At(1).GetValueAsString());
}

void TestStruct::loadEntry()
{
    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='6'"), twoMembers);

    // The entry's own length is read, whatever "size" says.
    VxBuffer longer;
    // The entry declares 8 bytes while `size` is 6. The members read 0x0007 and 0x00000009 from
    // the first six bytes, and the trailing FFFF is ignored.
    fillStream(longer, entryHex("s", "08 0007 00000009 FFFF"));
    var->LoadFromBuffer(longer);
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("7"));
    QCOMPARE(var->At(1).GetValueAsString(), QStringLiteral("9"));

    // A record too short for a member fails; the members read before it keep what they read.
    VxBuffer shorter;
    // A 3-byte record: 0x0005 fills the first member, but the 4-byte member at offset 2 finds only
    // one byte left.
    fillStream(shorter, entryHex("s", "03 0005 00"));
    QCOMPARE(errorOf([&] { var->LoadFromBuffer(shorter); }), QStringLiteral("Buffer overflow!"));
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("5"));
}

void TestStruct::missingEntryKeepsMembers()
{
    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='6'"), twoMembers);
    var->At(0).SetValueAsString(QStringLiteral("8"));
    var->At(1).SetValueAsString(QStringLiteral("9"));
    VxBuffer stream;
    // The stream has no entry for tag 's'.
    fillStream(stream, entryHex("outra", "020000"));
    var->LoadFromBuffer(stream);
    // Not even the members that reset themselves before reading are reset.
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("8"));
    QCOMPARE(var->At(1).GetValueAsString(), QStringLiteral("9"));
}

void TestStruct::memberBeyondRecord()
{
    Equipamento eq;
    // The 4-byte member at offset 2 ends at byte 6, past a 5-byte record, so the save must fail.
    auto var = record(eq, QStringLiteral("size='5'"), twoMembers);
    VxBuffer stream;
    // Puts a marker in the stream first. This shows the failed save appends nothing after content
    // that was already there, not just that the stream stays empty.
    stream.AddString(QStringLiteral("__VXCONFIGS_START"));
    const QString before = hexOf(stream);
    QCOMPARE(errorOf([&] { var->SaveToBuffer(stream); }), QStringLiteral("Buffer overflow!"));
    // Nothing of the failed entry is left in the stream.
    QCOMPARE(hexOf(stream), before);
}

// A struct inside a struct is a record inside the record: its bytes start at its own
// offset, and its members sit at their offsets inside it.
void TestStruct::nestedRecord()
{
    const QString members = QStringLiteral(
        "<v tipo='unsigned' offset='0' storage_size='2'/>"
        "<v tipo='struct' tag='n' offset='3' size='6'>"
        "  <v tipo='unsigned' offset='1' storage_size='1' default='9'/>"
        "  <v tipo='struct' tag='i' offset='2' size='4'><v tipo='ip' zero='1' default='0.0.0.0'/></v>"
        "</v>"
        "<v tipo='unsigned' offset='9' storage_size='1'/>");
    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='10'"), members);
    auto *nested = dynamic_cast<Var::VarStruct *>(&var->At(1));
    QVERIFY(nested);
    auto *inner = dynamic_cast<Var::VarStruct *>(&nested->At(1));
    QVERIFY(inner);
    var->At(0).SetValueAsString(QStringLiteral("4660"));   // 0x1234
    nested->At(0).SetValueAsString(QStringLiteral("171")); // 0xAB
    inner->At(0).SetValueAsString(QStringLiteral("10.0.0.1"));
    var->At(2).SetValueAsString(QStringLiteral("7"));
    // Layout traced by absolute byte: 0–1 is 1234, 2 is a gap, 3 is the nested record's gap at its
    // offset 0, 4 is AB, 5–8 is the inner record's ip, and 9 is 07. That gives length 0A, which is
    // 10.
    QCOMPARE(savedEntry(*var), entryHex("s", "0A 1234 00  00AB 0A000001  07"));

    auto back = record(eq, QStringLiteral("size='10'"), members);
    // The nested member's default of 9 was overwritten with 171 before saving, so reading 171 here
    // shows it came from the entry.
    back->LoadFromBuffer(*stream(savedEntry(*var)));
    QCOMPARE(back->At(0).GetValueAsString(), QStringLiteral("4660"));
    auto &backNested = dynamic_cast<Var::VarStruct &>(back->At(1));
    QCOMPARE(backNested.At(0).GetValueAsString(), QStringLiteral("171"));
    QCOMPARE(dynamic_cast<Var::VarStruct &>(backNested.At(1)).At(0).GetValueAsString(),
             QStringLiteral("167772161"));
    QCOMPARE(back->At(2).GetValueAsString(), QStringLiteral("7"));
    // No notice: the nested records never go through the raw slots.
    QVERIFY(notified.isEmpty());
}

void TestStruct::nestedRecordBounds_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("saveError");
    QTest::addColumn<QString>("loadEntry"); // length and record
    QTest::addColumn<QString>("loadError");
    // The nested record's first member after the load.
    QTest::addColumn<QString>("loaded"); // the nested record's first member after the load

    const QString overflow = QStringLiteral("Buffer overflow!");
    // The nested record's last two bytes lie beyond the outer one; its member does not.
    QTest::newRow("nestedBeyondRecord")
        << "4"
        << "<v tipo='struct' offset='2' size='4'><v tipo='unsigned' storage_size='1'/></v>" << overflow
        << "04 0000 05 00" << QString() << "5";
    QTest::newRow("memberBeyondNested")
        << "8"
        << "<v tipo='struct' offset='0' size='2'><v tipo='ip' zero='1' default='1.2.3.4'/></v>" << overflow
        << "08 0A000001 00000000" << overflow << "16909060";
    // A short entry holds only part of the nested record.
    QTest::newRow("shortEntry")
        << "6"
        << "<v tipo='struct' offset='2' size='4'><v tipo='unsigned' offset='2' storage_size='2'/></v>"
        << QString() << "03 000000" << overflow << "0";
}

void TestStruct::nestedRecordBounds()
{
    QFETCH(QString, size);
    QFETCH(QString, members);
    QFETCH(QString, saveError);
    QFETCH(QString, loadEntry);
    QFETCH(QString, loadError);
    QFETCH(QString, loaded);

    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='%1'").arg(size), members);
    VxBuffer saved;
    QCOMPARE(errorOf([&] { var->SaveToBuffer(saved); }), saveError);
    // A failed save leaves nothing in the buffer.
    if (!saveError.isEmpty()) QCOMPARE(saved.GetSize(), 0u);

    QCOMPARE(errorOf([&] { var->LoadFromBuffer(*stream(entryHex("s", loadEntry))); }), loadError);
    QCOMPARE(dynamic_cast<Var::VarStruct &>(var->At(0)).At(0).GetValueAsString(), loaded);
    QVERIFY(notified.isEmpty());
}

void TestStruct::noValueOfItsOwn()
{
    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='6'"), twoMembers);
    // The struct's own text value is the fixed "Error".
    QCOMPARE(var->GetValueAsString(), QStringLiteral("Error"));
    QVERIFY(!var->IsDefault());
    var->LoadDefault();
    // `IsDefault` is false even right after `LoadDefault`, although that call resets the members.
    QVERIFY(!var->IsDefault());
}

void TestStruct::notices()
{
    Equipamento eq;
    auto var = record(eq, QStringLiteral("size='6'"), twoMembers);
    var->At(0).SetValueAsString(QStringLiteral("3"));

    // Setting text on the struct throws nothing and changes no member.
    QCOMPARE(errorOf([&] { var->SetValueAsString(QStringLiteral("1")); }), QString());
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("3"));

    VxBuffer block(8);
    var->SaveToBuffer_RAW(block);
    // The raw save writes nothing, so the 8-byte block stays all zero.
    QCOMPARE(hexOf(block), QStringLiteral("0000000000000000"));

    block.SetU8(1, 0x07);
    var->LoadFromBuffer_RAW(block);
    // The raw load ignores the 07 now at byte 1, and member 0 keeps 3.
    QCOMPARE(var->At(0).GetValueAsString(), QStringLiteral("3"));

    // Exactly one notice per call, in call order.
    QCOMPARE(notified, QStringList({QStringLiteral("SetValueAsString de uma struct"),
                                    QStringLiteral("SaveToBuffer_RAW de struct"),
                                    QStringLiteral("LoadFromBuffer_RAW de struct")}));
}

void TestStruct::templateErrors_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("error");

    QTest::newRow("noSize") << "" << QString() << "Atributo 'size' ausente";
    QTest::newRow("badSize") << "size='seis'" << QString() << "Atributo 'size' inválido: 'seis'";
    // A vxconfigs length holds 16 bits.
    QTest::newRow("sizeAbove16Bits") << "size='65536'" << QString() << "Atributo 'size' inválido: '65536'";
    // The ip member lacks its 'zero' attribute. Its error stops the whole struct from being built
    // and is reported unchanged.
    QTest::newRow("badMember") << "size='4'"
                               << "<v tipo='ip' default='1.2.3.4'/>"
                               << "Atributo 'zero' ausente";
}

void TestStruct::templateErrors()
{
    QFETCH(QString, attrs);
    QFETCH(QString, members);
    QFETCH(QString, error);
    Equipamento eq;
    QCOMPARE(errorOf([&] { record(eq, attrs, members); }), error);
}

TAVIX_TEST_MAIN(TestStruct, "pt_BR")
#include "tst_struct.moc"
