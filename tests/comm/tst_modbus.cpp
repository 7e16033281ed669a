// The Modbus plug-in driven through the C ABI of the built library, against the device simulator
// over loopback TCP.
#include "ModbusConfig.h"
#include "ModbusErrors.h"
#include "ModbusTestKit.h"
#include "TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

namespace
{
// Byte i is (i * seed + 3) mod 256, e.g. seed 34 gives 3, 37, 71; a different seed per unit keeps
// one unit's data from passing for another's.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * seed + 3) % 256);
    return bytes;
}

// Counts whole days since 1899-12-30 plus the fraction of the day from milliseconds, e.g. noon on
// 1899-12-31 gives 1.5; this is the value given to SetDateTime and compared with GetDateTime.
double days(const QDateTime &when)
{
    return double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// Reads a whole block in pieces of the plug-in's largest size, as the host does.
bool readAll(CommInterface *object, int unit, QByteArray &block)
{
    const uint32_t piece = object->ops->GetMaxBlockSize(object);
    for (qsizetype offset = 0; offset < block.size(); offset += piece) {
        // The last piece is whatever is left: 1000 bytes in pieces of 246 go as 246, 246, 246, 246
        // and 16.
        const auto count = uint32_t(std::min<qsizetype>(piece, block.size() - offset));
        if (!object->ops->ReadBlock(object, unit, uint32_t(offset), count,
                                    reinterpret_cast<uint8_t *>(block.data()) + offset))
            return false;
    }
    return true;
}

// Writes in the same pieces as readAll and stops at the first refused piece, so the pieces before
// it stay written.
bool writeAll(CommInterface *object, int unit, const QByteArray &block)
{
    const uint32_t piece = object->ops->GetMaxBlockSize(object);
    for (qsizetype offset = 0; offset < block.size(); offset += piece) {
        const auto count = uint32_t(std::min<qsizetype>(piece, block.size() - offset));
        if (!object->ops->WriteBlock(object, unit, uint32_t(offset),
                                     reinterpret_cast<const uint8_t *>(block.constData()) + offset, count))
            return false;
    }
    return true;
}
} // namespace

// The shared simulator runs once for the whole class, started in initTestCase and stopped in
// fileKeepsWrites; tests that must end a simulator or change its file start one of their own.
class ModbusTest : public QObject
{
    Q_OBJECT

    ModbusAbi abi;
    // Holds copies of the simulator files, so a simulator can write back into them without
    // touching the test data.
    QTemporaryDir home;
    QString simFile;
    ChildProcess sim;
    // Stays 0 until the simulator reports the port it listens on.
    quint16 port = 0;

    // A failed Connect only logs its errorText here, so the calling test fails at its own check
    // with that reason already in the log.
    Interface connected(int timeoutMs = 250, int retries = 2)
    {
        Interface object = makeInterface(abi, tcpConfig(port, timeoutMs, retries));
        if (!object->ops->Connect(object.get())) qWarning() << "Connect:" << object->errorText;
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY2(abi.load(), qPrintable(abi.library.errorString()));
        simFile = home.filePath(QStringLiteral("rede.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/modbus.xml"), simFile));
        // The copy gets owner read and write so the simulator can write its data back at exit, as
        // fileKeepsWrites checks.
        QFile::setPermissions(simFile, QFile::ReadOwner | QFile::WriteOwner);
        // These options make units 10, 11 and 12 answer in the three broken ways the failures rows
        // name.
        port = startSimulator(sim, simFile,
                              {QStringLiteral("--excecao"), QStringLiteral("10:2"),
                               QStringLiteral("--corromper"), QStringLiteral("11"), QStringLiteral("--curto"),
                               QStringLiteral("12")});
        QVERIFY2(port != 0, "o simulador Modbus não informou a porta");
    }

    void exports()
    {
        QCOMPARE(QString::fromUtf8(abi.getDescription()), QStringLiteral("Modbus"));
        QCOMPARE(QByteArray(abi.formatAddress(17)), QByteArray("17"));
        TavixConfigs *defaults = abi.getDefaultConfigs();
        QVERIFY(defaults && defaults->size > 0);
        const QByteArray bytes(reinterpret_cast<const char *>(defaults->data), defaults->size);
        // The record and its data are freed with std::free, so the plug-in must allocate both with
        // the C allocator.
        std::free(defaults->data);
        std::free(defaults);
        QVERIFY(bytes.startsWith("modbus=1\n"));
        // Reading and printing the defaults must give back the same bytes, so the defaults are
        // already in the form toBytes writes.
        QCOMPARE(ModbusConfig::fromBytes(bytes).toBytes(), bytes);
        Interface object = makeInterface(abi, {});
        // 246 bytes is the largest piece one request may carry; readAll, writeAll and
        // blockInPieces all depend on it.
        QCOMPARE(object->ops->GetMaxBlockSize(object.get()), 246u);
        QVERIFY(!object->ops->IsConnected(object.get()));
    }

    // A record of another version, or a damaged one, reads as the defaults; values out of range keep theirs.
    void configRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("defaults");
        QTest::newRow("otherVersion") << QByteArray("modbus=2\nmodo=rtu\nporta=9\n") << true;
        QTest::newRow("noVersion") << QByteArray("modo=rtu\nporta=9\n") << true;
        QTest::newRow("binary") << QByteArray("\x00\xFF\x10modbus=1", 11) << true;
        QTest::newRow("empty") << QByteArray() << true;
        // Every field here is out of range, so each keeps its default value and the whole record
        // equals the defaults.
        QTest::newRow("outOfRange")
            << QByteArray("modbus=1\nporta=0\nbaud=12\nparidade=X\nbits=9\ntimeout_ms=999999\n") << true;
        // The only row that differs from the defaults: the right version with valid values.
        QTest::newRow("current") << QByteArray("modbus=1\nmodo=rtu\nporta=9\n") << false;
    }
    void configRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, defaults);
        QCOMPARE(ModbusConfig::fromBytes(bytes).toBytes() == ModbusConfig().toBytes(), defaults);
        Interface object = makeInterface(abi, bytes); // never a crash, whatever the bytes
        // A null record must be accepted as well and must leave the object unconnected.
        object->ops->SetConfigs(object.get(), nullptr);
        QVERIFY(!object->ops->IsConnected(object.get()));
    }

    void identification_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<uint>("id");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("local");
        QTest::addColumn<uint>("size");
        // 37 is odd, so the block ends halfway into a register; the name and place carry non-ASCII
        // letters to check the text conversion.
        QTest::newRow("odd") << 1 << 410u << 1 << QStringLiteral("FC-10 Sala 1 – Térreo")
                             << QStringLiteral("Sala de reuniões") << 37u;
        // The id needs more than 16 bits, so both register words must be read and joined; 246
        // bytes is exactly one piece.
        QTest::newRow("highWord") << 2 << 305419896u << 7 << QStringLiteral("CC-400 Bloco A")
                                  << QStringLiteral("Bloco A") << 246u;
        // 1000 bytes need several pieces, the last one shorter.
        QTest::newRow("large") << 3 << 1400u << 4 << QStringLiteral("CC-400 Auditório")
                               << QStringLiteral("Auditório") << 1000u;
    }
    void identification()
    {
        QFETCH(int, unit);
        Interface object = connected();
        QVERIFY(object->ops->IsConnected(object.get()));
        EQUIPINFO info{};
        QVERIFY(object->ops->GetEquipInfo(object.get(), unit, &info));
        QTEST(info.id_equip, "id");
        QTEST(int(info.v_dados), "version");
        // fieldText reads a fixed-size field without relying on a terminator.
        QTEST(fieldText(info.nome, sizeof info.nome), "nome");
        QTEST(fieldText(info.local, sizeof info.local), "local");
        // Only the first character of the firmware text is checked: "2" for unit 1, "3" for the
        // others.
        QCOMPARE(fieldText(info.firmware, sizeof info.firmware).left(1),
                 QString::fromLatin1(unit == 1 ? "2" : "3"));
        QTEST(info.tam_bloco, "size");
    }

    void blockInPieces_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("size");
        QTest::newRow("odd37") << 1 << 37;
        QTest::newRow("exactly246") << 2 << 246;
        QTest::newRow("bytes1000") << 3 << 1000;
    }
    void blockInPieces()
    {
        QFETCH(int, unit);
        QFETCH(int, size);
        Interface object = connected();
        QByteArray block(size, 0);
        QVERIFY(readAll(object.get(), unit, block));
        // The first read must match the block stored for that unit in the simulator file.
        QCOMPARE(block, fileBlock(QFINDTESTDATA("data/modbus.xml"), unit));
        const QByteArray written = pattern(size, 31 + unit);
        QVERIFY(writeAll(object.get(), unit, written));
        QByteArray back(size, 0);
        QVERIFY(readAll(object.get(), unit, back));
        QCOMPARE(back, written);
        // A piece starting and ending inside registers leaves the bytes around it alone.
        const uint8_t middle[3] = {0xA1, 0xB2, 0xC3};
        // Offset 5 is odd, so the first byte shares its register with byte 4, which must keep the
        // value written before.
        QVERIFY(object->ops->WriteBlock(object.get(), unit, 5, middle, 3));
        QByteArray expected = written;
        expected.replace(5, 3, reinterpret_cast<const char *>(middle), 3);
        QVERIFY(readAll(object.get(), unit, back));
        QCOMPARE(back, expected);
        uint8_t piece[3] = {};
        QVERIFY(object->ops->ReadBlock(object.get(), unit, 5, 3, piece));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(piece), 3), expected.mid(5, 3));
        // Past the block's end the device refuses; more than one piece at once is refused here.
        QVERIFY(!object->ops->ReadBlock(object.get(), unit, uint32_t(size + 2), 2, piece));
        // 247 is one byte more than the largest piece of 246.
        QByteArray big(247, 0);
        QVERIFY(!object->ops->ReadBlock(object.get(), unit, 0, 247, reinterpret_cast<uint8_t *>(big.data())));
        QVERIFY(
            !object->ops->WriteBlock(object.get(), unit, 0, reinterpret_cast<uint8_t *>(big.data()), 247));
    }

    void resetAndClock()
    {
        Interface object = connected();
        QVERIFY(object->ops->ResetEquip(object.get(), 1));
        QVERIFY(!object->ops->ResetEquip(object.get(), 4)); // answers with an exception

        // A fixed date keeps the round trip apart from the current time.
        const QDateTime when(QDate(2031, 5, 6), QTime(7, 8, 9));
        QVERIFY(object->ops->SetDateTime(object.get(), 1, days(when)));
        double read = 0;
        QVERIFY(object->ops->GetDateTime(object.get(), 1, &read));
        // The gap in days times 86400 gives seconds; up to 3 s covers the delay between the two
        // calls.
        QVERIFY2(std::fabs(read - days(when)) * 86400 < 3, qPrintable(QString::number(read, 'f', 6)));
        // The device's clock runs on: the unit 95 s behind stays behind.
        QVERIFY(object->ops->GetDateTime(object.get(), 2, &read));
        // Unit 2's clock is compared with the local clock, and 92 to 98 s is accepted around the
        // expected 95 s.
        const double behind = (days(QDateTime::currentDateTime()) - read) * 86400;
        QVERIFY2(behind > 92 && behind < 98, qPrintable(QString::number(behind)));
        QVERIFY(!object->ops->GetDateTime(object.get(), 4, &read));
        QVERIFY(!object->ops->SetDateTime(object.get(), 4, days(when)));
        // NaN is not a date and must be refused.
        QVERIFY(!object->ops->SetDateTime(object.get(), 1, std::nan("")));
    }

    // Each failure returns false within the timeout and its retries, and the next request still works.
    void failures_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("exceptionAnswer") << 10;
        QTest::newRow("corruptedFrame") << 11;
        QTest::newRow("shortFrame") << 12;
        // Unit 6 never answers, so the plug-in must give up on its own timeout.
        QTest::newRow("silentDevice") << 6;
        QTest::newRow("unknownUnit") << 99;
        QTest::newRow("noIdentification") << 5;
        // 0 and 248 are outside the units 1 to 247 that the simulator accepts for its options.
        QTest::newRow("unitZero") << 0;
        QTest::newRow("unitTooLarge") << 248;
    }
    void failures()
    {
        QFETCH(int, unit);
        // A 100 ms timeout with one retry keeps each failure short.
        Interface object = connected(100, 1);
        EQUIPINFO info{};
        QVERIFY(!object->ops->GetEquipInfo(object.get(), unit, &info));
        uint8_t bytes[4] = {};
        if (unit != 5) { // that one only keeps its identification to itself
            QVERIFY(!object->ops->ReadBlock(object.get(), unit, 0, 4, bytes));
            QVERIFY(!object->ops->WriteBlock(object.get(), unit, 0, bytes, 4));
        }
        // Three calls of two tries of 100 ms each fail and come back; a hang ends at the test's limit.
        QVERIFY(object->ops->GetEquipInfo(object.get(), 1, &info));
        QCOMPARE(info.id_equip, 410u);
    }

    // A block larger than the register space above the configured base fails identification.
    void blockBeyondRegisterSpace()
    {
        QByteArray config = tcpConfig(port);
        // 0xFFF0 leaves 0x10000 - 0xFFF0 = 16 registers of 2 bytes, 32 bytes in all.
        config += "base_dados=" + QByteArray::number(0xFFF0) + "\n"; // room for 32 bytes
        Interface object = makeInterface(abi, config);
        QVERIFY(object->ops->Connect(object.get()));
        EQUIPINFO info{};
        // The test also fails if this exact warning is not printed.
        QTest::ignoreMessage(
            QtWarningMsg,
            "Modbus: a unidade 1 informa um bloco de 37 bytes, mas só cabem 32 bytes a partir do "
            "registrador 0xFFF0");
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 1, &info));
        QVERIFY(object->ops->GetEquipInfo(object.get(), 4, &info)); // 20 bytes fit
        QCOMPARE(info.tam_bloco, 20u);
    }

    void simulatorCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString file = QFINDTESTDATA("data/modbus.xml");
        // Mistakes on the command line end with status 2; a failure to read the file, open the
        // port or resolve the address ends with status 1.
        QTest::newRow("noFile") << QStringList() << 2 << QStringLiteral("Falta o arquivo de simulação.");
        QTest::newRow("unknownOption") << QStringList{QStringLiteral("--nada"), file} << 2
                                       << QStringLiteral("Opção desconhecida: --nada");
        QTest::newRow("badAddress") << QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1"), file}
                                    << 2 << QStringLiteral("Use --tcp ENDEREÇO:PORTA, como 127.0.0.1:1502.");
        QTest::newRow("notAnAddress")
            << QStringList{QStringLiteral("--tcp"), QStringLiteral("servidor:0"), file} << 1
            << QStringLiteral("Endereço inválido: 'servidor'");
        QTest::newRow("badUnit") << QStringList{QStringLiteral("--mudo"), QStringLiteral("248"), file} << 2
                                 << QStringLiteral("--mudo pede uma unidade de 1 a 247.");
        QTest::newRow("missingFile") << QStringList{QStringLiteral("/nao/existe.xml")} << 1
                                     << QStringLiteral("Erro ao ler arquivo de simulação '/nao/existe.xml'");
        QTest::newRow("noSerial")
            << QStringList{QStringLiteral("--rtu"), QStringLiteral("/nao/existe/tty"), file} << 1
            << QStringLiteral("Não foi possível abrir a porta serial '/nao/existe/tty'");
    }
    void simulatorCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcess process;
        process.start(QStringLiteral(MODBUS_SIM_PATH), args);
        QVERIFY(process.waitForFinished(10000));
        QTEST(process.exitCode(), "status");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Only the start of the error text is compared, so further detail may follow it.
        QVERIFY2(err.startsWith(message), qPrintable(err));
        QVERIFY(process.readAllStandardOutput().isEmpty()); // nothing that looks like a port
    }

    void simulatorRefusesOversizedBlock()
    {
        const QString file = home.filePath(QStringLiteral("grande.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?>\n<simulador>\n<equip end=\"3\" dados=\"");
        // Above register 0x1000 fit 61440 registers, 122880 bytes; the data is written as hex
        // text, two characters a byte, so 245760 + 2 characters make 122881 bytes.
        out.write(QByteArray((65536 - 0x1000) * 4 + 2, 'A')); // one byte more than fits above 0x1000
        out.write("\"/>\n</simulador>\n");
        out.close();
        QProcess process;
        process.start(QStringLiteral(MODBUS_SIM_PATH),
                      {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), file});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 QStringLiteral(
                     "O equipamento 3 tem um bloco de 122881 bytes, mas a partir do registrador 0x1000 só "
                     "cabem 122880 bytes."));
    }

    void refusedConnection()
    {
        // Listening on port 0 takes a free port, and closing it right away leaves a port where the
        // connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        Interface object = makeInterface(abi, tcpConfig(closed));
        QVERIFY(!object->ops->Connect(object.get()));
        const QString error = fieldText(object->errorText, sizeof object->errorText);
        // The error must say the connection was refused and name the port.
        QVERIFY2(error.contains(QStringLiteral("recusada")) && error.contains(QString::number(closed)),
                 qPrintable(error));
        QVERIFY(!object->ops->IsConnected(object.get()));
        EQUIPINFO info{};
        // An object whose Connect failed must still answer a request with false, not hang.
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 1, &info));
    }

    // A listener that accepts and never answers: every call times out and comes back.
    void listenerThatNeverAnswers()
    {
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        // A 30 ms timeout with one retry keeps the two calls that time out short.
        Interface object = makeInterface(abi, tcpConfig(mute.serverPort(), 30, 1));
        QVERIFY(object->ops->Connect(object.get()));
        EQUIPINFO info{};
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 1, &info));
        double when = 0;
        QVERIFY(!object->ops->GetDateTime(object.get(), 1, &when));
        object->ops->Disconnect(object.get());
        QVERIFY(!object->ops->IsConnected(object.get()));
    }

    void serverRestart()
    {
        // The connection to a server that went away is opened again on the next try.
        ChildProcess other;
        // A second simulator with its own file, so stopping it leaves the shared one running for
        // the tests after this one.
        const QString file = home.filePath(QStringLiteral("outra.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/modbus.xml"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const quint16 otherPort = startSimulator(other, file);
        QVERIFY(otherPort != 0);
        Interface object = makeInterface(abi, tcpConfig(otherPort, 250, 2));
        QVERIFY(object->ops->Connect(object.get()));
        EQUIPINFO info{};
        QVERIFY(object->ops->GetEquipInfo(object.get(), 1, &info));
        // The simulator must end with status 0 after saving its file.
        QCOMPARE(other.stop(), 0);
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 1, &info));
        // The failed request does not clear the connected state; the connection is opened again on
        // a later try.
        QVERIFY(object->ops->IsConnected(object.get()));
    }

    void noSuchSerialDevice()
    {
        // The path is inside the empty temporary directory, so no such device exists.
        Interface object = makeInterface(abi, rtuConfig(home.filePath(QStringLiteral("ttyNada")), 19200));
        QVERIFY(!object->ops->Connect(object.get()));
        const QString error = fieldText(object->errorText, sizeof object->errorText);
        QVERIFY2(error.contains(QStringLiteral("não existe")), qPrintable(error));
    }

    // Conditions a test cannot make (running as root, no route) are checked through the table.
    void connectErrorTexts_data()
    {
        // connectText is called directly with errno values, so no real socket or port is involved.
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("rtu");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused")
            << ECONNREFUSED << false
            << QStringLiteral("Conexão recusada por 10.0.0.5:502: nenhum servidor Modbus nessa porta.");
        QTest::newRow("noRoute") << EHOSTUNREACH << false
                                 << QStringLiteral(
                                        "Sem rota até 10.0.0.5:502: verifique o endereço e a rede.");
        QTest::newRow("netUnreachable")
            << ENETUNREACH << false
            << QStringLiteral("Sem rota até 10.0.0.5:502: verifique o endereço e a rede.");
        QTest::newRow("timeout")
            << ETIMEDOUT << false
            << QStringLiteral("Tempo esgotado ao conectar a 10.0.0.5:502: o equipamento não respondeu.");
        QTest::newRow("noDevice") << ENOENT << true
                                  << QStringLiteral("A porta serial /dev/ttyS9 não existe.");
        QTest::newRow("permission") << EACCES << true
                                    << QStringLiteral("Sem permissão para abrir a porta serial /dev/ttyS9.");
        QTest::newRow("busy") << EBUSY << true
                              << QStringLiteral("A porta serial /dev/ttyS9 está em uso por outro programa.");
        // hostNotFound is a ModbusErrors value, not an errno, for a name that cannot be resolved.
        QTest::newRow("hostNotFound")
            << ModbusErrors::hostNotFound << false << QStringLiteral("Endereço '10.0.0.5' não encontrado.");
    }
    void connectErrorTexts()
    {
        QFETCH(int, err);
        QFETCH(bool, rtu);
        ModbusConfig config;
        // rtu picks between the serial and TCP texts; host and serial are both set, so each row
        // finds the one it needs.
        config.rtu = rtu;
        config.host = QStringLiteral("10.0.0.5");
        config.porta = 502;
        config.serial = QStringLiteral("/dev/ttyS9");
        QTEST(ModbusErrors::connectText(err, config), "text");
    }

    void twoThreadsIdentifyAtOnce()
    {
        Interface object = connected();
        // Atomic because both threads count into it.
        std::atomic<int> wrong{0};
        auto worker = [&](int unit, uint32_t id) {
            for (int i = 0; i < 25; ++i) {
                EQUIPINFO info{};
                // A call that fails, or returns the other thread's id because the replies crossed,
                // counts as wrong.
                if (!object->ops->GetEquipInfo(object.get(), unit, &info) || info.id_equip != id) ++wrong;
            }
        };
        std::thread a(worker, 1, 410u);
        std::thread b(worker, 3, 1400u);
        a.join();
        b.join();
        QCOMPARE(wrong.load(), 0);
    }

    void searchFindsAnsweringUnits()
    {
        // 30 ms a unit leaves a loaded machine room to answer in time.
        Interface object = makeInterface(abi, tcpConfig(port, 250, 2, 30));
        QVERIFY(object->ops->Connect(object.get()));
        SearchLog log;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        // Waits for the first report and for the ones already in the log before polling.
        QVERIFY(log.waitFor(1) && log.waitFor(log.snapshot().size()));
        QElapsedTimer timer;
        timer.start();
        // -1 is the report that ends a search; it is awaited for up to 30 s.
        while (!log.snapshot().contains(-1) && timer.elapsed() < 30000)
            QThread::msleep(20);
        object->ops->StopSearch(object.get());
        // Units that answer (5 and 10 with an exception) are reported; silent and garbled ones are not.
        QCOMPARE(log.snapshot(), (QList<int32_t>{1, 2, 3, 4, 5, 10, -1}));
    }

    void searchStops()
    {
        Interface object = connected();
        SearchLog log;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        // Two reports show the search is running, so stopping now cuts it short.
        QVERIFY(log.waitFor(2));
        object->ops->StopSearch(object.get());
        const QList<int32_t> atStop = log.snapshot();
        // The pause gives any late callback time to show up in the log.
        QThread::msleep(100);
        QCOMPARE(log.snapshot(), atStop); // nothing after StopSearch returned, not even -1
        QVERIFY(!atStop.contains(-1));
        // The interface is still usable, and a new search can start.
        EQUIPINFO info{};
        QVERIFY(object->ops->GetEquipInfo(object.get(), 2, &info));
        SearchLog again;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &again));
        QVERIFY(again.waitFor(1));
        object->ops->Disconnect(object.get()); // stops the search too
        // Starting a search on a disconnected object must be refused.
        QVERIFY(!object->ops->StartSearch(object.get(), &SearchLog::callback, &again));
    }

    // Last: the simulator writes what it was given back into its file when it ends.
    void fileKeepsWrites()
    {
        Interface object = connected();
        const QByteArray written = pattern(246, 5);
        QVERIFY(writeAll(object.get(), 2, written));
        // Destroying the object closes its connection before the simulator is stopped.
        object.reset();
        // The simulator writes its data back into the file as it ends, before the file is read
        // below.
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(fileBlock(simFile, 2), written);
        QFile file(simFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("cor=\"azul\""));                // unknown attributes survive
        QVERIFY(text.contains("<!-- Rede Modbus dos testes")); // and comments
    }

    void changedFileIsNotOverwritten()
    {
        ChildProcess other;
        const QString file = home.filePath(QStringLiteral("mudou.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/modbus.xml"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const quint16 otherPort = startSimulator(other, file);
        QVERIFY(otherPort != 0);
        Interface object = makeInterface(abi, tcpConfig(otherPort));
        QVERIFY(object->ops->Connect(object.get()));
        const QByteArray written = pattern(20, 77);
        QVERIFY(writeAll(object.get(), 4, written));
        object.reset();
        {
            // The file is changed by hand after the simulator loaded it.
            QFile edit(file);
            QVERIFY(edit.open(QIODevice::Append));
            edit.write("<!-- editado à mão -->\n");
        }
        // The edited text is kept so the file can be checked later for being left exactly as it
        // was.
        const QByteArray edited = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Status 1 here: the simulator finds its file changed, does not overwrite it, and writes
        // its data into a file with ".novo" appended instead.
        QCOMPARE(other.stop(), 1);
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), edited);
        // The writes are not lost; they are in that new file.
        QCOMPARE(fileBlock(file + QStringLiteral(".novo"), 4), written);
    }
};

TAVIX_TEST_MAIN(ModbusTest, "pt_BR")
#include "tst_modbus.moc"
