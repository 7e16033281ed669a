/*
 * Exercises VxBuffer, a byte buffer with sequential appends, positional Get and Set calls, a read
 * cursor that the ReadNext family advances, and tagged entries found between a start and an end
 * marker string. The table tests carry operations as std::function values, so one test body can
 * run many calls. Each out-of-range access must raise an error whose message errorOf returns, and
 * the bounds test also checks which bytes the failing call had already changed. FindEntry is
 * checked by a plain scan and against an index of wanted names, which must give the same answers,
 * errors included.
 */
#include "TestMain.h"
#include "VarFixture.h"

#include <QObject>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>

using BufferOp = std::function<void(VxBuffer &)>;
using BufferRead = std::function<double(VxBuffer &)>;
// Q_DECLARE_METATYPE lets both function types pass through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(BufferOp)
Q_DECLARE_METATYPE(BufferRead)

using namespace VarFixture;

namespace
{
// The stream of the entry tests: a (2 bytes), b (1 byte), end marker.
void addSampleStream(VxBuffer &buf)
{
    // The marker and its zero take 18 bytes, so the first name starts at offset 18. "a" with its
    // zero ends at 20, where that entry's length byte sits; its two data bytes and "b" with its
    // zero then end at 25.
    buf.AddString(QStringLiteral("__VXCONFIGS_START"));
    buf.AddString(QStringLiteral("a"));
    // AddLength with a value below 255 writes a single byte.
    buf.AddLength(2);
    buf.AddU16BE(0xAABB);
    buf.AddString(QStringLiteral("b"));
    buf.AddLength(1);
    buf.AddU8(0xCC);
    buf.AddString(QStringLiteral("__VXCONFIGS_END"));
}
} // namespace

// The byte buffer: its families, bounds, stream entries and hexadecimal form.
class TestVxBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void growth();
    void appends_data();
    void appends();
    void positional_data();
    void positional();
    void reads_data();
    void reads();
    void bounds_data();
    void bounds();
    void readStringLimit();
    void findEntry_data();
    void findEntry();
    void indexedFindEntry();
    void copyBetweenBuffers();
    void hex_data();
    void hex();
};

void TestVxBuffer::construction()
{
    VxBuffer empty;
    // An empty buffer holds no storage at all, and GetData is null until something is appended.
    QCOMPARE(empty.GetSize(), 0u);
    QCOMPARE(empty.GetCapacity(), 0u);
    QVERIFY(!empty.GetData());

    VxBuffer sized(5);
    QCOMPARE(sized.GetSize(), 5u);
    QCOMPARE(sized.GetCapacity(), 5u);
    // A sized buffer starts zero-filled, with its write position at 0.
    QCOMPARE(sized.ToHex(), QStringLiteral("0000000000"));
    QCOMPARE(sized.GetWritePos(), 0u);
    // Appending to a sized block writes from its start and never counts bytes it does not hold.
    sized.AddU16BE(0x0102);
    QCOMPARE(sized.ToHex(), QStringLiteral("0102000000"));
    QCOMPARE(sized.GetSize(), 5u);

    auto *bytes = new uint8_t[3]{1, 2, 3};
    // The adopted buffer uses the given array as its storage, so GetData returns the same pointer.
    VxBuffer adopted(bytes, 3);
    QCOMPARE(adopted.GetData(), bytes);
    QCOMPARE(adopted.ToHex(), QStringLiteral("010203"));
    QCOMPARE(adopted.ReadNext(), uint8_t(1));
    // Clear leaves no data, size, capacity or read position.
    adopted.Clear();
    QCOMPARE(adopted.GetSize(), 0u);
    QCOMPARE(adopted.GetCapacity(), 0u);
    QCOMPARE(adopted.GetReadPos(), 0u);
    QVERIFY(!adopted.GetData());
}

void TestVxBuffer::growth()
{
    VxBuffer buf;
    buf.AddU8(7);
    // The first append allocates 128 bytes. The 129th append doubles the capacity to 256 and keeps
    // the earlier bytes.
    QCOMPARE(buf.GetCapacity(), 128u);
    QCOMPARE(buf.GetSize(), 1u);
    for (int i = 1; i < 128; ++i)
        buf.AddU8(static_cast<uint8_t>(i));
    QCOMPARE(buf.GetCapacity(), 128u);
    buf.AddU8(0xEE); // the 129th
    QCOMPARE(buf.GetCapacity(), 256u);
    QCOMPARE(buf.GetSize(), 129u);
    QCOMPARE(buf.GetU8(0), uint8_t(7));
    QCOMPARE(buf.GetU8(127), uint8_t(127));
    QCOMPARE(buf.GetU8(128), uint8_t(0xEE));
}

void TestVxBuffer::appends_data()
{
    QTest::addColumn<BufferOp>("op");
    QTest::addColumn<QString>("hex");

    QTest::newRow("U8") << BufferOp([](VxBuffer &b) { b.AddU8(0x7F); }) << "7F";
    QTest::newRow("S8") << BufferOp([](VxBuffer &b) { b.AddS8(-1); }) << "FF";
    QTest::newRow("U16LE") << BufferOp([](VxBuffer &b) { b.AddU16LE(0x1234); }) << "3412";
    QTest::newRow("U16BE") << BufferOp([](VxBuffer &b) { b.AddU16BE(0x1234); }) << "1234";
    QTest::newRow("S16LE") << BufferOp([](VxBuffer &b) { b.AddS16LE(-2); }) << "FEFF";
    QTest::newRow("S16BE") << BufferOp([](VxBuffer &b) { b.AddS16BE(-2); }) << "FFFE";
    QTest::newRow("U32LE") << BufferOp([](VxBuffer &b) { b.AddU32LE(0x11223344); }) << "44332211";
    QTest::newRow("U32BE") << BufferOp([](VxBuffer &b) { b.AddU32BE(0x11223344); }) << "11223344";
    QTest::newRow("S32LE") << BufferOp([](VxBuffer &b) { b.AddS32LE(-2); }) << "FEFFFFFF";
    QTest::newRow("S32BE") << BufferOp([](VxBuffer &b) { b.AddS32BE(INT32_MIN); }) << "80000000";
    QTest::newRow("F32BE") << BufferOp([](VxBuffer &b) { b.AddF32BE(1.0f); }) << "3F800000";
    QTest::newRow("F32LE") << BufferOp([](VxBuffer &b) { b.AddF32LE(-2.5f); }) << "000020C0";
    QTest::newRow("string") << BufferOp([](VxBuffer &b) { b.AddString(QStringLiteral("abc")); })
                            << "61626300";
    // An empty string is just its zero.
    QTest::newRow("emptyString") << BufferOp([](VxBuffer &b) { b.AddString(QString()); }) << "00";
    // Each character is the low byte of its code unit.
    QTest::newRow("stringBeyondLatin1")
        << BufferOp([](VxBuffer &b) { b.AddString(QStringLiteral("\u00E9\u0141")); }) << "E94100";
    // Lengths below 255 take one byte. From 255 on, FF marks the long form, followed by two bytes
    // low byte first: 300 is 0x012C, written FF 2C 01.
    QTest::newRow("length0") << BufferOp([](VxBuffer &b) { b.AddLength(0); }) << "00";
    QTest::newRow("length254") << BufferOp([](VxBuffer &b) { b.AddLength(254); }) << "FE";
    QTest::newRow("length255") << BufferOp([](VxBuffer &b) { b.AddLength(255); }) << "FFFF00";
    QTest::newRow("length300") << BufferOp([](VxBuffer &b) { b.AddLength(300); }) << "FF2C01";
    // Only the low 16 bits of a long length are written: 70000 is 0x11170, which comes out as FF
    // 70 11.
    QTest::newRow("length70000") << BufferOp([](VxBuffer &b) { b.AddLength(70000); }) << "FF7011";
}

void TestVxBuffer::appends()
{
    QFETCH(BufferOp, op);
    QFETCH(QString, hex);
    VxBuffer buf;
    op(buf);
    QCOMPARE(buf.ToHex(), hex);
    // Each append grows the size by exactly the bytes in the row and leaves the write position at
    // the end.
    QCOMPARE(buf.GetSize(), uint32_t(hex.size() / 2));
    QCOMPARE(buf.GetWritePos(), buf.GetSize());
}

void TestVxBuffer::positional_data()
{
    QTest::addColumn<BufferOp>("op");
    QTest::addColumn<QString>("hex");

    // A six-byte block of AA; each write lands at position 1.
    QTest::newRow("U8") << BufferOp([](VxBuffer &b) { b.SetU8(1, 0x01); }) << "AA01AAAAAAAA";
    QTest::newRow("S8") << BufferOp([](VxBuffer &b) { b.SetS8(1, -128); }) << "AA80AAAAAAAA";
    QTest::newRow("U16LE") << BufferOp([](VxBuffer &b) { b.SetU16LE(1, 0x1234); }) << "AA3412AAAAAA";
    QTest::newRow("U16BE") << BufferOp([](VxBuffer &b) { b.SetU16BE(1, 0x1234); }) << "AA1234AAAAAA";
    QTest::newRow("S16BE") << BufferOp([](VxBuffer &b) { b.SetS16BE(1, -2); }) << "AAFFFEAAAAAA";
    QTest::newRow("U32LE") << BufferOp([](VxBuffer &b) { b.SetU32LE(1, 0x11223344); }) << "AA44332211AA";
    QTest::newRow("U32BE") << BufferOp([](VxBuffer &b) { b.SetU32BE(1, 0x11223344); }) << "AA11223344AA";
    QTest::newRow("S32LE") << BufferOp([](VxBuffer &b) { b.SetS32LE(1, -1); }) << "AAFFFFFFFFAA";
    QTest::newRow("F32BE") << BufferOp([](VxBuffer &b) { b.SetF32BE(1, 1.0f); }) << "AA3F800000AA";
    QTest::newRow("F32LE") << BufferOp([](VxBuffer &b) { b.SetF32LE(1, 1.0f); }) << "AA0000803FAA";
}

void TestVxBuffer::positional()
{
    QFETCH(BufferOp, op);
    QFETCH(QString, hex);
    // bufferOf turns the hex into six AA bytes. The write position is saved to show that the Set
    // family does not move it.
    auto buf = bufferOf(QStringLiteral("AAAAAAAAAAAA"));
    const uint32_t writePos = buf->GetWritePos();
    op(*buf);
    QCOMPARE(buf->ToHex(), hex);
    // Positional writes leave size and both positions alone.
    QCOMPARE(buf->GetSize(), 6u);
    QCOMPARE(buf->GetWritePos(), writePos);
    QCOMPARE(buf->GetReadPos(), 0u);
}

void TestVxBuffer::reads_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<BufferRead>("read");
    QTest::addColumn<double>("expected");

    const QString block = QStringLiteral("00FFFE3F800000");
    // Each Get reads at a fixed offset: GetU16BE(1) reads FF FE as 65534, and GetU16LE(1) reads
    // the same bytes as 0xFEFF, 65279.
    QTest::newRow("GetU8") << block << BufferRead([](VxBuffer &b) { return b.GetU8(1); }) << 255.0;
    QTest::newRow("GetS8") << block << BufferRead([](VxBuffer &b) { return b.GetS8(1); }) << -1.0;
    QTest::newRow("GetU16LE") << block << BufferRead([](VxBuffer &b) { return b.GetU16LE(1); }) << 65279.0;
    QTest::newRow("GetU16BE") << block << BufferRead([](VxBuffer &b) { return b.GetU16BE(1); }) << 65534.0;
    QTest::newRow("GetS16BE") << block << BufferRead([](VxBuffer &b) { return b.GetS16BE(1); }) << -2.0;
    QTest::newRow("GetS16LE") << block << BufferRead([](VxBuffer &b) { return b.GetS16LE(1); }) << -257.0;
    // GetU32BE(0) reads 00 FF FE 3F, which is 0x00FFFE3F, or 16776767.
    QTest::newRow("GetU32BE") << block << BufferRead([](VxBuffer &b) { return b.GetU32BE(0); }) << 16776767.0;
    QTest::newRow("GetU32LE") << block << BufferRead([](VxBuffer &b) { return b.GetU32LE(0); })
                              << double(0x3FFEFF00);
    QTest::newRow("GetS32BE") << block << BufferRead([](VxBuffer &b) { return b.GetS32BE(1); })
                              << double(int32_t(0xFFFE3F80));
    // At offset 3, the bytes 3F 80 00 00 are the IEEE single 1.0 in big-endian order.
    QTest::newRow("GetF32BE") << block << BufferRead([](VxBuffer &b) { return b.GetF32BE(3); }) << 1.0;
    QTest::newRow("GetF32LE") << QStringLiteral("000020C0")
                              << BufferRead([](VxBuffer &b) { return b.GetF32LE(0); }) << -2.5;

    // The ReadNext family consumes from the read position.
    const QString stream = QStringLiteral("FFFFFE3F800000");
    // Each row starts at read position 0. The rows that read or skip first show that the position
    // carries over between calls.
    QTest::newRow("ReadNextU8") << stream << BufferRead([](VxBuffer &b) { return b.ReadNext(); }) << 255.0;
    QTest::newRow("ReadNextS8") << stream << BufferRead([](VxBuffer &b) { return b.ReadNextS8(); }) << -1.0;
    QTest::newRow("ReadNextU16LE") << stream << BufferRead([](VxBuffer &b) { return b.ReadNextU16LE(); })
                                   << 65535.0;
    QTest::newRow("ReadNextS16BE") << stream << BufferRead([](VxBuffer &b) {
        b.ReadNext();
        return b.ReadNextS16BE();
    }) << -2.0;
    // FF FF FE 3F read big-endian as unsigned is 0xFFFFFE3F, or 4294966847.
    QTest::newRow("ReadNextU32BE") << stream << BufferRead([](VxBuffer &b) { return b.ReadNextU32BE(); })
                                   << 4294966847.0;
    QTest::newRow("ReadNextS32LE") << stream << BufferRead([](VxBuffer &b) { return b.ReadNextS32LE(); })
                                   << double(int32_t(0x3FFEFFFF));
    QTest::newRow("ReadNextF32BE") << stream << BufferRead([](VxBuffer &b) {
        b.Skip(3);
        return b.ReadNextF32BE();
    }) << 1.0;
    QTest::newRow("ReadNextF32LE") << QStringLiteral("000020C0")
                                   << BufferRead([](VxBuffer &b) { return b.ReadNextF32LE(); }) << -2.5;
    QTest::newRow("ReadLengthShort") << QStringLiteral("05")
                                     << BufferRead([](VxBuffer &b) { return b.ReadLength(); }) << 5.0;
    // ReadLength undoes AddLength: FF announces two more bytes, 2C 01, read little-endian as 300.
    QTest::newRow("ReadLengthLong") << QStringLiteral("FF2C01")
                                    << BufferRead([](VxBuffer &b) { return b.ReadLength(); }) << 300.0;
    QTest::newRow("ReadLengthFE") << QStringLiteral("FE")
                                  << BufferRead([](VxBuffer &b) { return b.ReadLength(); }) << 254.0;
}

void TestVxBuffer::reads()
{
    QFETCH(QString, hex);
    QFETCH(BufferRead, read);
    QFETCH(double, expected);
    auto buf = bufferOf(hex);
    QCOMPARE(read(*buf), expected);
}

void TestVxBuffer::bounds_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<BufferOp>("op");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");

    const QString overflow = QStringLiteral("Buffer overflow!");
    const QString readOverflow = QStringLiteral("ReadNext: overflow!");
    // Positional Gets and Sets raise Buffer overflow!, while calls that move the read cursor raise
    // ReadNext: overflow!. The after column shows the bytes once the call has failed.
    QTest::newRow("emptyGetU8") << QString() << BufferOp([](VxBuffer &b) { b.GetU8(0); }) << overflow
                                << QString();
    QTest::newRow("emptyReadNext") << QString() << BufferOp([](VxBuffer &b) { b.ReadNext(); }) << readOverflow
                                   << QString();
    QTest::newRow("setU8AtSize") << "0102" << BufferOp([](VxBuffer &b) { b.SetU8(2, 9); }) << overflow
                                 << "0102";
    // A two-byte read at the last offset fails even though its first byte exists.
    QTest::newRow("getU16Straddling")
        << "0102" << BufferOp([](VxBuffer &b) { b.GetU16BE(1); }) << overflow << "0102";
    QTest::newRow("getF32Straddling")
        << "010203" << BufferOp([](VxBuffer &b) { b.GetF32LE(0); }) << overflow << "010203";
    // The bytes that fit are already stored when the error is raised.
    QTest::newRow("setU32LEPartial") << "00000000" << BufferOp([](VxBuffer &b) { b.SetU32LE(2, 0x11223344); })
                                     << overflow << "00004433";
    // Offset UINT32_MAX must fail rather than wrap around to the start.
    QTest::newRow("setU32BEPastEnd") << "0000" << BufferOp([](VxBuffer &b) { b.SetU32BE(UINT32_MAX, 1); })
                                     << overflow << "0000";
    QTest::newRow("readNextU32Short")
        << "010203" << BufferOp([](VxBuffer &b) { b.ReadNextU32BE(); }) << readOverflow << "010203";
    // FF announces a long length, but only one of its two bytes follows.
    QTest::newRow("readLengthTruncated")
        << "FF01" << BufferOp([](VxBuffer &b) { b.ReadLength(); }) << readOverflow << "FF01";
    // A string without a terminating zero fails instead of returning what was read so far.
    QTest::newRow("readStringUnterminated")
        << "6162" << BufferOp([](VxBuffer &b) { b.ReadString(); }) << readOverflow << "6162";
    QTest::newRow("skipPastEnd") << "0102" << BufferOp([](VxBuffer &b) { b.Skip(3); }) << readOverflow
                                 << "0102";
    // Without an end marker, the scan runs off the end and raises an error instead of returning
    // false.
    QTest::newRow("findEntryWithoutEnd") << QString() << BufferOp([](VxBuffer &b) {
        b.AddString(QStringLiteral("__VXCONFIGS_START"));
        b.AddString(QStringLiteral("a"));
        b.AddLength(1);
        b.AddU8(5);
        b.FindEntry(QStringLiteral("b"));
    }) << readOverflow << "5F5F5658434F4E464947535F53544152540061000105";
    // A length of 200 with no data behind it also raises an error rather than returning false.
    QTest::newRow("findEntryLengthPastEnd") << QString() << BufferOp([](VxBuffer &b) {
        b.AddString(QStringLiteral("__VXCONFIGS_START"));
        b.AddString(QStringLiteral("a"));
        b.AddLength(200);
        b.FindEntry(QStringLiteral("b"));
    }) << readOverflow << "5F5F5658434F4E464947535F5354415254006100C8";
    // The source holds one byte and two are asked for. The one byte is copied before the error is
    // raised.
    QTest::newRow("addFromPastSource") << QString() << BufferOp([](VxBuffer &b) {
        VxBuffer src;
        src.AddU8(1);
        b.AddFrom(src, 2);
    }) << readOverflow << "01";
}

void TestVxBuffer::bounds()
{
    QFETCH(QString, hex);
    QFETCH(BufferOp, op);
    QFETCH(QString, message);
    QFETCH(QString, after);
    auto buf = bufferOf(hex);
    // The error is checked first, then the bytes left behind.
    QCOMPARE(errorOf([&] { op(*buf); }), message);
    QCOMPARE(buf->ToHex(), after);
}

void TestVxBuffer::readStringLimit()
{
    VxBuffer buf;
    for (int i = 0; i < 40; ++i)
        buf.AddU8(static_cast<uint8_t>('A' + i % 26));
    buf.AddU8(0);
    buf.AddU8(0xE9);
    buf.AddU8(0);

    const QString s = buf.ReadString();
    // ReadString returns at most 33 characters, even when the zero comes later.
    QCOMPARE(s.size(), 33);
    QCOMPARE(s, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG"));
    // The 34th byte is consumed and dropped; the rest stays unread.
    QCOMPARE(buf.GetReadPos(), 34u);

    // Six more letters, offsets 34 to 39, bring the position to the zero at 40, which reads as an
    // empty string. E9 then reads as é.
    buf.Skip(6);
    QCOMPARE(buf.ReadString(), QString());
    QCOMPARE(buf.ReadString(), QStringLiteral("\u00E9"));
}

void TestVxBuffer::findEntry_data()
{
    QTest::addColumn<BufferOp>("build");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint32_t>("readPos");

    // On success the read position sits just past the name, at the entry's length: 20 for "a" and
    // 25 for "b", as laid out by addSampleStream.
    QTest::newRow("second") << BufferOp(addSampleStream) << "b" << true << 25u;
    QTest::newRow("first") << BufferOp(addSampleStream) << "a" << true << 20u;
    QTest::newRow("missing") << BufferOp(addSampleStream) << "c" << false << 0u;
    // Names are compared exactly, so "B" does not match "b".
    QTest::newRow("caseSensitive") << BufferOp(addSampleStream) << "B" << false << 0u;
    // Without the exact start marker, no entry is found, not even one with the wanted name.
    QTest::newRow("noStartMarker") << BufferOp([](VxBuffer &b) {
        b.AddString(QStringLiteral("__VXCONFIGS_BEGIN"));
        b.AddString(QStringLiteral("b"));
        b.AddLength(0);
        b.AddString(QStringLiteral("__VXCONFIGS_END"));
    }) << "b" << false << 0u;
    // The three-byte length form is skipped correctly: 18 marker bytes, 4 for "big" and its zero,
    // 3 for the length and 300 of data put "x" at 325, and its zero ends at 327.
    QTest::newRow("longLengthSkipped") << BufferOp([](VxBuffer &b) {
        b.AddString(QStringLiteral("__VXCONFIGS_START"));
        b.AddString(QStringLiteral("big"));
        b.AddLength(300);
        for (int i = 0; i < 300; ++i)
            b.AddU8(0);
        b.AddString(QStringLiteral("x"));
        b.AddLength(1);
        b.AddU8(1);
        b.AddString(QStringLiteral("__VXCONFIGS_END"));
    }) << "x" << true << 327u;
}

void TestVxBuffer::findEntry()
{
    QFETCH(BufferOp, build);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(uint32_t, readPos);
    VxBuffer buf;
    build(buf);
    QCOMPARE(buf.FindEntry(name), found);
    // On failure the read position is not checked, because the rows give none.
    if (found) QCOMPARE(buf.GetReadPos(), readPos);
}

// The index of a decode answers every lookup as the scan from the start does: the first entry
// of a name, the end marker, a missing start marker, an entry past the end, long names, and
// a change to the bytes dropping the index.
void TestVxBuffer::indexedFindEntry()
{
    // A fixed seed makes the 400 random rounds the same on every run.
    QRandomGenerator rng(18);
    const QStringList pool{QStringLiteral("a"),
                           QStringLiteral("b"),
                           QStringLiteral("c"),
                           QStringLiteral("\u00E9"),
                           QString(33, QLatin1Char('L')),
                           QString(40, QLatin1Char('L')),
                           QString(),
                           QStringLiteral("__VXCONFIGS_END"),
                           QStringLiteral("__VXCONFIGS_START")};
    for (int round = 0; round < 400; ++round) {
        VxBuffer buf;
        // shape 0 writes a wrong start marker, shape 1 leaves out the end marker and shape 2 cuts
        // the bytes. Every other value builds a well-formed stream.
        const int shape = rng.bounded(10);
        buf.AddString(shape == 0 ? QStringLiteral("__VXCONFIGS_BEGIN") : QStringLiteral("__VXCONFIGS_START"));
        const int entries = rng.bounded(6);
        for (int i = 0; i < entries; ++i) {
            // bounded(pool.size() - 1) never picks the last pool name, the start marker, as an
            // entry name. Names may still be empty or equal the end marker.
            buf.AddString(pool[rng.bounded(pool.size() - 1)]);
            // About one length in four is 300, so the three-byte length form is mixed in with
            // short ones.
            const uint32_t n = rng.bounded(4) == 0 ? 300 : rng.bounded(4);
            buf.AddLength(n);
            for (uint32_t k = 0; k < n; ++k)
                buf.AddU8(static_cast<uint8_t>(k));
        }
        if (shape != 1) buf.AddString(QStringLiteral("__VXCONFIGS_END"));
        // size > 20 keeps the bound passed to bounded below at 2 or more.
        if (shape == 2 && buf.GetSize() > 20) { // cut inside the entries
            VxBuffer cut;
            // The copy keeps size - 1 - r bytes, with r below size - 19, so 19 to size - 1 bytes
            // survive. The start marker always stays whole, and at least the last byte is always
            // lost.
            for (uint32_t k = 0; k < buf.GetSize() - 1 - rng.bounded(buf.GetSize() - 19); ++k)
                cut.AddU8(buf.GetU8(k));
            buf.Clear();
            buf.AddBuffer(cut);
        }
        // In half the rounds the index is given every name, and in the rest all but the last
        // three, so lookups of names that were never indexed are covered.
        const std::vector<QString> wanted(pool.begin(), pool.end() - (rng.bounded(2) ? 3 : 0));
        for (const QString &name : pool) {
            // outcome turns each result into comparable text: found with its read position,
            // absent, or the raised message.
            auto outcome = [&](VxBuffer &b) {
                try {
                    const bool found = b.FindEntry(name);
                    return QStringLiteral("%1 %2").arg(found ? QStringLiteral("found")
                                                             : QStringLiteral("absent"),
                                                       QString::number(found ? b.GetReadPos() : 0));
                } catch (const UserError &e) {
                    return e.message();
                }
            };
            // The scan without an index is the reference that each indexed lookup must match.
            const QString scanned = outcome(buf);
            buf.IndexEntries(wanted);
            QCOMPARE(outcome(buf), scanned);
            // DropIndex before the next setup keeps one index from answering for another.
            buf.DropIndex();
            // The same with the next name guessed: its own slot, another one or none.
            const auto own = std::find(wanted.begin(), wanted.end(), name) - wanted.begin();
            // own is the name's position in wanted, which equals wanted.size() when the name is
            // absent. The alternative ranges up to wanted.size() + 1, so guesses hit the right
            // slot, a wrong one, or a slot past the end.
            const uint32_t guess = rng.bounded(2) ? uint32_t(own) : rng.bounded(uint32_t(wanted.size()) + 2);
            buf.IndexEntries(VxBuffer::PrepareNames(wanted));
            buf.ExpectEntry(guess);
            QCOMPARE(outcome(buf), scanned);
            buf.DropIndex();
        }
    }
    // SetU8 on an indexed buffer must discard the index. Offset 18 is the first entry's name, now
    // "b", so the lookup finds it at 20 instead of the indexed answer, 25.
    VxBuffer changed;
    addSampleStream(changed);
    changed.IndexEntries({QStringLiteral("b")});
    changed.SetU8(18, 'b'); // the first entry is now also "b"
    QVERIFY(changed.FindEntry(QStringLiteral("b")));
    QCOMPARE(changed.GetReadPos(), 20u);
}

void TestVxBuffer::copyBetweenBuffers()
{
    VxBuffer src;
    src.AddU32BE(0x01020304);
    src.ReadNext();
    src.ReadNext();

    VxBuffer dst;
    dst.AddU8(0xAA);
    dst.AddFrom(src, 2); // from the source's read position
    QCOMPARE(dst.ToHex(), QStringLiteral("AA0304"));
    // AddBuffer copies all four bytes whatever the read position was, and afterwards the source's
    // read position stands at its end, 4.
    dst.AddBuffer(src); // the whole source, rewound first
    QCOMPARE(dst.ToHex(), QStringLiteral("AA030401020304"));
    QCOMPARE(src.GetReadPos(), 4u);
}

void TestVxBuffer::hex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<bool>("strict");

    QTest::newRow("upper") << "0AFF"
                           << "0AFF" << true;
    QTest::newRow("lower") << "0aff"
                           << "0AFF" << true;
    // An odd count ignores the last digit, so the size is text.size() / 2.
    QTest::newRow("oddLast") << "0A1"
                             << "0A" << false;
    // Conversion stops at the first bad pair; the rest of the size stays zero.
    QTest::newRow("badPair") << "0AZZ11"
                             << "0A0000" << false;
    // A bad pair stops conversion at once, so here even the first pair, 1G, leaves zeros.
    QTest::newRow("badSecondDigit") << "1G22"
                                    << "0000" << false;
    QTest::newRow("empty") << ""
                           << "" << true;
    // Only ASCII hex digits count. Digits from another script leave the byte zero.
    QTest::newRow("nonAsciiDigit") << QStringLiteral("\u0661\u0662") << "00" << false;
}

void TestVxBuffer::hex()
{
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    QFETCH(bool, strict);

    VxBuffer buf;
    buf.FromHex(text);
    QCOMPARE(buf.ToHex(), bytes);
    QCOMPARE(buf.GetSize(), uint32_t(text.size() / 2));
    // The conversion allocates exactly the bytes it needs.
    QCOMPARE(buf.GetCapacity(), buf.GetSize());
    QCOMPARE(buf.GetWritePos(), buf.GetSize());
    QCOMPARE(buf.GetReadPos(), 0u);

    VxBuffer checked;
    // FromHexStrict reports whether every pair converted: an odd length, a bad pair or a non-ASCII
    // digit gives false.
    QCOMPARE(checked.FromHexStrict(text), strict);

    // Appending after a conversion continues at the end.
    buf.AddU8(0x5A);
    QCOMPARE(buf.ToHex(), bytes + QStringLiteral("5A"));
}

TAVIX_TEST_MAIN(TestVxBuffer, "pt_BR")
#include "tst_vxbuffer.moc"
