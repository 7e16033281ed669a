// InterfaceConfigs: the text form and the defaults file.
#include "TestMain.h"
#include "comm/InterfaceConfigs.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>

// Each slot named with _data fills a table whose rows Qt Test runs one by one through the slot of
// the same name without that suffix, fetching the columns with QFETCH or QTEST.
class InterfaceConfigsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toHex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        // The zero byte must print as "00", not "0", so every byte takes exactly two upper-case
        // digits: 0x00, 0xAB, 0x10 give "00AB10".
        QTest::newRow("mixed") << QByteArray("\x00\xAB\x10", 3) << QStringLiteral("00AB10");
        // Every nibble value from 0 to F appears once, plus 0xFF, so a slip in any single digit or
        // in letter case shows up here.
        QTest::newRow("allNibbles") << QByteArray("\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFF", 9)
                                    << QStringLiteral("0123456789ABCDEFFF");
    }
    void toHex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const InterfaceConfigs configs(bytes);
        QCOMPARE(configs.ToHex(), text);
        // Reading the printed text back must give the same bytes, which also covers the empty row
        // turning back into an empty array.
        InterfaceConfigs back;
        back.FromHex(text);
        QCOMPARE(back.bytes(), bytes);
    }

    void fromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lowerCase") << QStringLiteral("00ab10") << QByteArray("\x00\xAB\x10", 3);
        // The size is length / 2 rounded down: "ABC" has length 3, so one byte, 0xAB, and the lone
        // C is dropped.
        QTest::newRow("oddDigitIgnored") << QStringLiteral("ABC") << QByteArray("\xAB", 1);
        QTest::newRow("oneDigit") << QStringLiteral("A") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        // Conversion stops at the first pair that is not hexadecimal; the size stays length / 2.
        QTest::newRow("badPairInside") << QStringLiteral("12zz34") << QByteArray("\x12\x00\x00", 3);
        // "1G34" has length 4, so two bytes; the first pair fails, and the test expects the valid
        // "34" after it to stay unconverted, leaving both bytes zero.
        QTest::newRow("badSecondDigit") << QStringLiteral("1G34") << QByteArray("\x00\x00", 2);
        // The second pair " 1" holds a blank, so only 0xAB is converted and the second byte stays
        // zero.
        QTest::newRow("blankPair") << QStringLiteral("AB 1") << QByteArray("\xAB\x00", 2);
        // "é" counts as one character, so the length is 4 and the size 2; the first pair "0é"
        // already fails, so both bytes stay zero.
        QTest::newRow("nonAscii") << QStringLiteral("0é12") << QByteArray("\x00\x00", 2);
        // Full-width digits are one character each but not ASCII hexadecimal: length 2 gives one
        // byte, left at zero.
        QTest::newRow("fullWidthDigits") << QStringLiteral("１２") << QByteArray("\x00", 1);
    }
    void fromHex()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Starting from non-empty bytes shows that FromHex replaces the old content instead of
        // adding to it.
        InterfaceConfigs configs(QByteArray("old"));
        configs.FromHex(text);
        QCOMPARE(configs.bytes(), bytes);
        QCOMPARE(configs.size(), int32_t(bytes.size()));
        // An empty result must leave a null data pointer in the record, not a zero-length buffer.
        QCOMPARE(configs.record()->data == nullptr, bytes.isEmpty());
    }

    void clearAndOwnership()
    {
        InterfaceConfigs configs(QByteArray("abc"));
        InterfaceConfigs copy = configs;
        // A copy must own its own buffer, so the two records never point at the same data.
        QVERIFY(copy.record()->data != configs.record()->data);
        InterfaceConfigs moved = std::move(copy);
        QCOMPARE(moved.bytes(), QByteArray("abc"));
        configs.Clear();
        QVERIFY(configs.record()->data == nullptr);
        QCOMPARE(configs.size(), 0);
        QCOMPARE(configs.ToHex(), QString());

        // A plug-in's record is taken over and its record freed (ASan checks the frees).
        auto *record = static_cast<TavixConfigs *>(std::malloc(sizeof(TavixConfigs)));
        record->data = static_cast<uint8_t *>(std::malloc(2));
        std::memcpy(record->data, "\x0A\x0B", 2);
        record->size = 2;
        // Both blocks come from std::malloc, the same way a plug-in hands over its record, because
        // adopt takes over and frees both of them.
        QCOMPARE(InterfaceConfigs::adopt(record).ToHex(), QStringLiteral("0A0B"));
        QVERIFY(InterfaceConfigs::adopt(nullptr).isEmpty());
        // An inconsistent record reads as empty.
        record = static_cast<TavixConfigs *>(std::malloc(sizeof(TavixConfigs)));
        record->data = nullptr;
        record->size = 5;
        // A null data pointer with size 5 must not be read; adopt treats the whole record as
        // empty.
        QVERIFY(InterfaceConfigs::adopt(record).isEmpty());
    }

    void iniRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("interfaces.ini"));
        {
            IniFile ini;
            // The file does not exist yet, and load is still expected to succeed; it is written
            // only by save.
            QVERIFY(ini.load(path));
            QVERIFY(InterfaceConfigs(QByteArray("\x00\xAB\x10", 3))
                        .SaveToIni(ini, QStringLiteral("Modbus TCP"), QStringLiteral("configs")));
            // Saving empty configs must succeed too; this section is what the empty-value case
            // below reads.
            QVERIFY(InterfaceConfigs(QByteArray())
                        .SaveToIni(ini, QStringLiteral("Vazia"), QStringLiteral("configs")));
            // The inner scope ends this IniFile after saving, so the checks below read only what
            // reached the disk.
            QVERIFY(ini.save(path));
        }
        IniFile ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.value(QStringLiteral("Modbus TCP"), QStringLiteral("configs"), QString()),
                 QStringLiteral("00AB10"));
        InterfaceConfigs configs(QByteArray("defaults"));
        // The section and key are written in another case here, so the test expects both lookups
        // to ignore case.
        QVERIFY(configs.LoadFromIni(ini, QStringLiteral("modbus tcp"), QStringLiteral("CONFIGS")));
        QCOMPARE(configs.bytes(), QByteArray("\x00\xAB\x10", 3));

        // An empty value, or no section or key, keeps the plug-in's defaults.
        InterfaceConfigs defaults(QByteArray("defaults"));
        QVERIFY(!defaults.LoadFromIni(ini, QStringLiteral("Vazia"), QStringLiteral("configs")));
        QVERIFY(!defaults.LoadFromIni(ini, QStringLiteral("Ausente"), QStringLiteral("configs")));
        QVERIFY(!defaults.LoadFromIni(ini, QStringLiteral("Modbus TCP"), QStringLiteral("outra")));
        // Each failed load leaves the bytes exactly as they were before.
        QCOMPARE(defaults.bytes(), QByteArray("defaults"));
    }
};

TAVIX_TEST_MAIN(InterfaceConfigsTest, "pt_BR")
#include "tst_interfaceconfigs.moc"
