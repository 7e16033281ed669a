/*
 * Checks the data block codec of Equipamento in its raw and vxconfigs template modes against
 * sample templates, hex fixtures and golden dumps. Each test loads a fresh device from a template,
 * feeds a block through SetDataText or DecodeData, and compares the output of GetDataText,
 * EncodeData or DeviceDump::dump with expected bytes, texts or another device. Refused blocks are
 * checked for the message they report and for the device falling back to template defaults.
 * Damaged or truncated blocks must either be turned down or raise UserError, and must never fail
 * in any other way.
 */
#include "DeviceDump.h"
#include "TestMain.h"
#include "common/UserError.h"
#include "model/VarNumeric.h"
#include "model/VxBuffer.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

// The data block codec in both modes, on the sample templates and small fixtures.
class TestCodec : public QObject
{
    Q_OBJECT

    static QString sample(const QString &name) { return QFINDTESTDATA("../../data/Equipamentos/" + name); }
    // Fixtures live under the test's own data folder and samples in the shared templates folder
    // two levels up; QFINDTESTDATA resolves either path relative to the test source or binary.
    static QString fixture(const QString &name) { return QFINDTESTDATA("data/" + name); }

    // A failed template load only warns and still returns the device, so the test goes on and
    // fails at its first comparison, with the load error printed above it.
    static std::unique_ptr<Equipamento> load(const QString &path)
    {
        auto e = std::make_unique<Equipamento>();
        if (!e->LoadTemplate(path, true)) qWarning("%s", qPrintable(e->LoadError()));
        return e;
    }

    // These are the shared rows for the four data-driven tests, and the row names give the
    // template mode; each template is paired with a block that decodes under it.
    static void samples()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("block");
        QTest::newRow("raw") << sample("FC10_v1.eqp") << fixture("fc10_v1.hex");
        QTest::newRow("vxconfigs") << sample("CC400_v3.eqp") << fixture("cc400_v3.hex");
    }

private Q_SLOTS:
    void blockChecksum()
    {
        const QByteArray digits("123456789");
        const auto *bytes = reinterpret_cast<const uint8_t *>(digits.constData());
        // These are the standard check values of CRC-16/ARC (start 0) and CRC-16/MODBUS (start
        // 0xFFFF) over the nine ASCII digits, so the third argument is the starting register
        // value.
        QCOMPARE(Equipamento::BlockChecksum(bytes, 9, 0), uint16_t(0xBB3D));
        QCOMPARE(Equipamento::BlockChecksum(bytes, 9, 0xFFFF), uint16_t(0x4B37));
    }

    void emptyVxconfigsDevice()
    {
        auto e = load(fixture("vx_vazio.eqp"));
        // A vxconfigs template with no variables encodes to just the two markers, of 18 and 16
        // bytes with each ending in a 00 byte, followed by the checksum; 34 + 2 gives the expected
        // tam_bloco of 36.
        const QString markers = QStringLiteral("5F5F5658434F4E464947535F535441525400"
                                               "5F5F5658434F4E464947535F454E4400");
        // CRC-16/MODBUS of the two markers, bit by bit, low byte first.
        uint16_t crc = 0xFFFF;
        for (qsizetype i = 0; i < markers.size(); i += 2) {
            // Each pair of hex digits is one byte, folded into the low end of the register before
            // the eight shift steps.
            crc ^= uint16_t(markers.mid(i, 2).toUInt(nullptr, 16));
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
        // The block stores the checksum little-endian, so the low byte prints first; a CRC of
        // 0x1234 appends "3412".
        const QString crcHex = QStringLiteral("%1%2")
                                   .arg(crc & 0xFF, 2, 16, QLatin1Char('0'))
                                   .arg(crc >> 8, 2, 16, QLatin1Char('0'))
                                   .toUpper();
        QCOMPARE(e->GetDataText(), markers + crcHex);
        QCOMPARE(e->tam_bloco, 36u);
    }

    void goldenDump_data() { samples(); }
    void goldenDump()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        auto e = load(templateFile);
        QString rejected;
        // On refusal, the reason that SetDataText writes into rejected becomes the failure
        // message.
        QVERIFY2(e->SetDataText(DeviceDump::readHex(block), &rejected), qPrintable(rejected));
        QString golden = block;
        // The golden dump sits beside the block with only the extension changed, so
        // data/fc10_v1.hex gives data/fc10_v1.dump.
        golden.replace(".hex", ".dump");
        QCOMPARE(DeviceDump::dump(*e), DeviceDump::readText(golden));
    }

    // A block the encoder wrote decodes and encodes to the same bytes; so do the defaults.
    void fixedPoint_data() { samples(); }
    void fixedPoint()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        const QString hex = DeviceDump::readHex(block);
        auto e = load(templateFile);
        QVERIFY(e->SetDataText(hex));
        QCOMPARE(e->GetDataText(), hex);

        auto d = load(templateFile);
        const QString defaults = d->GetDataText();
        // Reusing e, which still holds the fixture values, shows that the defaults' text
        // overwrites every value rather than merging with them.
        QVERIFY(e->SetDataText(defaults));
        QCOMPARE(e->GetDataText(), defaults);
        QCOMPARE(DeviceDump::dump(*e), DeviceDump::dump(*d));
    }

    void copyData()
    {
        auto source = load(sample("CC400_v3.eqp"));
        QVERIFY(source->SetDataText(DeviceDump::readHex(fixture("cc400_v3.hex"))));
        auto target = load(sample("CC400_v3.eqp"));
        target->modified = true;
        // CopyData between two devices of the same template returns true and gives the target the
        // source's values.
        QVERIFY(Equipamento::CopyData(*source, *target));
        QCOMPARE(DeviceDump::dump(*target), DeviceDump::dump(*source));
        // A target that was already marked modified stays marked after the copy.
        QVERIFY(target->modified);
        auto other = load(sample("CC400_v4.eqp"));
        const QString before = DeviceDump::dump(*other);
        // A device of the v4 template is refused and is left exactly as it was loaded.
        QVERIFY(!Equipamento::CopyData(*source, *other));
        QCOMPARE(DeviceDump::dump(*other), before);
    }

    void rawChecksumBytes()
    {
        auto e = load(sample("FC10_v1.eqp"));
        QVERIFY(e->SetDataText(DeviceDump::readHex(fixture("fc10_v1.hex"))));
        // The raw template encodes to a fixed 128-byte block whose first two bytes, read
        // little-endian, hold the checksum.
        const std::unique_ptr<VxBuffer> buf = e->EncodeData();
        QCOMPARE(buf->GetSize(), 128u);
        const uint16_t stored = buf->GetU16LE(0);
        buf->SetU16LE(0, 0);
        // The checksum covers all 128 bytes with its own field zeroed and starts from 0;
        // checksumVar exposes the same number as decimal text.
        QCOMPARE(Equipamento::BlockChecksum(buf->GetData(), 128, 0), stored);
        QCOMPARE(e->checksumVar->GetValueAsString(), QString::number(stored));
        // This confirms that the encoder really wrote a checksum rather than leaving the field at
        // zero.
        QVERIFY(stored != 0);
    }

    // A turned-down vxconfigs block says why and leaves every variable at its default.
    void rejectedBlock_data()
    {
        QTest::addColumn<int>("corruptAt"); // -1: empty block
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << -1 << Equipamento::MsgBlocoVazio;
        QTest::newRow("startMarker") << 0 << Equipamento::MsgBlocoMarcador;
        QTest::newRow("byteChanged") << 40 << Equipamento::MsgBlocoChecksum;
        // -2 counts from the end and lands on the first of the last two bytes, which is the low
        // byte of the stored checksum; 40 lands past the 18-byte start marker.
        QTest::newRow("checksumByte") << -2 << Equipamento::MsgBlocoChecksum;
    }
    void rejectedBlock()
    {
        QFETCH(int, corruptAt);
        QFETCH(QString, message);
        QString hex = DeviceDump::readHex(fixture("cc400_v3.hex"));
        if (corruptAt == -1) {
            hex.clear();
        } else {
            // Byte offsets become hex-digit offsets: 40 gives 80, and -2 on a block of N bytes
            // gives 2N - 4.
            const qsizetype pos = corruptAt >= 0 ? corruptAt * 2 : hex.size() + corruptAt * 2;
            // Swapping 00 for 01, and any other value for 00, guarantees that the byte really
            // changes.
            hex.replace(pos, 2, hex.mid(pos, 2) == "00" ? "01" : "00");
        }
        auto e = load(sample("CC400_v3.eqp"));
        // The device first holds the fixture's values, so the final dump proves that a refused
        // block resets it to template defaults instead of keeping what it had.
        QVERIFY(e->SetDataText(DeviceDump::readHex(fixture("cc400_v3.hex"))));
        QString rejected;
        QVERIFY(!e->SetDataText(hex, &rejected));
        QCOMPARE(rejected, message);
        QCOMPARE(DeviceDump::dump(*e), DeviceDump::dump(*load(sample("CC400_v3.eqp"))));
    }

    void badHexText()
    {
        auto e = load(sample("CC400_v3.eqp"));
        QString rejected;
        // G is not a hex digit. The odd-length text in the next call is also refused, but only the
        // first call's message is checked.
        QVERIFY(!e->SetDataText("5F5G", &rejected));
        QCOMPARE(rejected, Equipamento::MsgTextoHexadecimal);
        QVERIFY(!e->SetDataText("5F5", &rejected));
    }

    void truncated_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("keepBytes");
        QTest::addColumn<QString>("error"); // empty: turned down, not an error
        QTest::newRow("rawShorterThanLayout")
            << sample("FC10_v1.eqp") << fixture("fc10_v1.hex") << 115 << "Buffer overflow!";
        QTest::newRow("vxInsideStartMarker")
            << sample("CC400_v3.eqp") << fixture("cc400_v3.hex") << 5 << "ReadNext: overflow!";
        QTest::newRow("vxInsideEntries")
            << sample("CC400_v3.eqp") << fixture("cc400_v3.hex") << 60 << QString();
    }
    void truncated()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        QFETCH(int, keepBytes);
        QFETCH(QString, error);
        auto e = load(templateFile);
        const QString hex = DeviceDump::readHex(block).left(keepBytes * 2);
        // A throw with the expected message skips the refusal checks. An unexpected throw fails
        // the comparison against the empty expected text, and a missing throw where one was
        // expected fails the QVERIFY2.
        try {
            QString rejected;
            const bool accepted = e->SetDataText(hex, &rejected);
            QVERIFY2(error.isEmpty(), "expected an error");
            QVERIFY(!accepted);
            QCOMPARE(rejected, Equipamento::MsgBlocoChecksum);
        } catch (const UserError &err) {
            QCOMPARE(err.message(), error);
        }
    }

    void rawIgnoresWrongChecksum()
    {
        QString hex = DeviceDump::readHex(fixture("fc10_v1.hex"));
        // The first four hex digits are the little-endian checksum at offset 0; raw mode decodes
        // the block anyway and yields the same golden dump.
        hex.replace(0, 4, "0000");
        auto e = load(sample("FC10_v1.eqp"));
        QVERIFY(e->SetDataText(hex));
        QCOMPARE(DeviceDump::dump(*e), DeviceDump::readText(fixture("fc10_v1.dump")));
    }

    // Entries are found by name wherever they stand; one no variable names is skipped.
    void unknownEntrySkipped()
    {
        auto e = load(fixture("vx_dois.eqp"));
        VxBuffer buf;
        buf.AddString("__VXCONFIGS_START");
        buf.AddString("b");
        buf.AddLength(1);
        buf.AddU8(22);
        buf.AddString("desconhecida");
        // The entry's length lets the decoder step over its 300 payload bytes without recognising
        // the name.
        buf.AddLength(300);
        for (int i = 0; i < 300; ++i)
            buf.AddU8(0xAA);
        buf.AddString("a");
        buf.AddLength(1);
        buf.AddU8(11);
        buf.AddString("__VXCONFIGS_END");
        // The checksum covers everything before it, starts from 0xFFFF and is appended low byte
        // first, which is the form of a vxconfigs block.
        buf.AddU16LE(Equipamento::BlockChecksum(buf.GetData(), buf.GetSize(), 0xFFFF));
        QVERIFY(e->DecodeData(buf));
        // The first variable of group 0 must get the value stored under a, and the second the
        // value stored under b, even though b comes first in the block.
        QCOMPARE(e->GetGroup(0).vars[0]->GetValueAsString(), QStringLiteral("11"));
        QCOMPARE(e->GetGroup(0).vars[1]->GetValueAsString(), QStringLiteral("22"));
    }

    // A block written by a version without a variable leaves that variable at its default.
    void variableTheBlockLacks()
    {
        auto e = load(sample("CC400_v4.eqp"));
        // The v3 block goes straight into a v4 device.
        QVERIFY(e->SetDataText(DeviceDump::readHex(fixture("cc400_v3.hex"))));
        bool found = false;
        for (const auto &l : DeviceText::linhas(*e)) {
            if (l.descricao == QStringLiteral("Temperatura mínima de insuflamento")) {
                found = true;
                QVERIFY(l.var->IsDefault());
            }
            if (l.descricao == QStringLiteral("Umidade máxima")) QVERIFY(!l.var->IsDefault()); // found by tag
        }
        QVERIFY(found);
    }

    // Damaged blocks are turned down or raise a user error; nothing else happens.
    void damagedBlocks_data() { samples(); }
    void damagedBlocks()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        auto e = load(templateFile);
        VxBuffer good;
        QVERIFY(good.FromHexStrict(DeviceDump::readHex(block)));
        // Only vxconfigs blocks get their trailing checksum mended below.
        const bool vx = e->modo_template == QLatin1String("vxconfigs");
        // A fixed seed makes the 400 damaged blocks the same on every run.
        QRandomGenerator random(42);
        for (int round = 0; round < 400; ++round) {
            // Every fourth round also changes the length, to anything from 0 up to 7 bytes past
            // the good size; the other rounds keep the good size.
            const uint32_t size = round % 4 == 0 ? random.bounded(good.GetSize() + 8) : good.GetSize();
            // The array is value-initialised, so bytes past the good block are zero; at least one
            // byte is allocated even when the block is empty.
            auto *bytes = new uint8_t[size ? size : 1]();
            std::copy_n(good.GetData(), std::min(size, good.GetSize()), bytes);
            // One to four bytes are overwritten at random positions, or none when the block is
            // empty.
            for (int k = 0, n = int(random.bounded(4)) + 1; size && k < n; ++k)
                bytes[random.bounded(size)] = uint8_t(random.bounded(256));
            // Half the damaged vxconfigs blocks carry a good checksum, so their entries are read.
            if (vx && round % 2 && size >= 2) {
                // The CRC covers all but the last two bytes and is stored low byte first, so the
                // decoder gets past the checksum and reads the damaged entries.
                const uint16_t crc = Equipamento::BlockChecksum(bytes, size - 2, 0xFFFF);
                bytes[size - 2] = uint8_t(crc & 0xFF);
                bytes[size - 1] = uint8_t(crc >> 8);
            }
            VxBuffer damaged(bytes, size);
            // A UserError and a false return are both allowed outcomes; any other exception
            // escapes and fails the test.
            try {
                (void)e->DecodeData(damaged);
            } catch (const UserError &) {
            }
            // Whatever the block held, the device can still be saved.
            QString text;
            try {
                text = e->GetDataText();
            } catch (const UserError &err) {
                QFAIL(qPrintable(err.message()));
            }
            QVERIFY(!text.isEmpty());
        }
    }

    void textRoundTripToAnotherDevice_data() { samples(); }
    void textRoundTripToAnotherDevice()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        auto a = load(templateFile);
        QVERIFY(a->SetDataText(DeviceDump::readHex(block)));
        auto b = load(templateFile);
        // The encoded text of one device is accepted by a second device of the same template and
        // reproduces the first device's dump.
        QVERIFY(b->SetDataText(a->GetDataText()));
        QCOMPARE(DeviceDump::dump(*b), DeviceDump::dump(*a));
    }
};

TAVIX_TEST_MAIN(TestCodec, "pt_BR")
#include "tst_codec.moc"
