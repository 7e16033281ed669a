// The Modbus plug-in and simulator against stacks written elsewhere: a pymodbus server, the mbpoll
// client, and RTU over a pseudo-terminal pair made by socat. A missing tool fails the test.
#include "ModbusTestKit.h"
#include "TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace
{
// Byte i is (i × seed + 3) mod 256; with seed 19 the bytes run 3, 22, 41, … and byte 14 wraps to
// 269 − 256 = 13.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * seed + 3) % 256);
    return bytes;
}

double days(const QDateTime &when)
{
    // Days since 30 Dec 1899 plus the fraction of the day, as in the OLE Automation date; for
    // example, 31 Dec 1899 at 12:00 gives 1 + 43200000 / 86400000 = 1.5.
    return double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

bool transfer(CommInterface *object, int unit, QByteArray &block, bool write)
{
    // The block moves in pieces no larger than the plug-in's limit, each sent at its byte offset
    // as the address; with a limit of 120, 301 bytes go as 120 at 0, 120 at 120 and 61 at 240.
    const uint32_t piece = object->ops->GetMaxBlockSize(object);
    for (qsizetype offset = 0; offset < block.size(); offset += piece) {
        const auto count = uint32_t(std::min<qsizetype>(piece, block.size() - offset));
        auto *at = reinterpret_cast<uint8_t *>(block.data()) + offset;
        const bool ok = write ? object->ops->WriteBlock(object, unit, uint32_t(offset), at, count)
                              : object->ops->ReadBlock(object, unit, uint32_t(offset), count, at);
        // Stops at the first failed piece; pieces already written stay written.
        if (!ok) return false;
    }
    return true;
}

// mbpoll's register values, by reference, from its "[ref]: value" lines.
QMap<int, int> mbpoll(const QStringList &args, QString *all)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("mbpoll")), args);
    QMap<int, int> values;
    // After 10 s the process is killed and an empty map is returned, which fails the caller's size
    // check; *all then keeps whatever it held before.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return values;
    }
    *all = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Multiline, so ^ matches at the start of each line. "[19]: 0x4343" gives key 19 and value
    // 0x4343 = 17219, parsed in base 16 after the 0x; a decimal value may be negative.
    static const QRegularExpression line(QStringLiteral("^\\[(\\d+)\\]:\\s+(0x[0-9A-Fa-f]+|-?\\d+)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(*all); it.hasNext();) {
        const auto m = it.next();
        const QString v = m.captured(2);
        values.insert(m.captured(1).toInt(),
                      v.startsWith(QLatin1String("0x")) ? v.mid(2).toInt(nullptr, 16) : v.toInt());
    }
    return values;
}

QString copyFixture(const QTemporaryDir &home, const QString &name)
{
    const QString path = home.filePath(name);
    // The simulator gets its own copy under a new name, so the test data file itself is left as it
    // is; the copy is then made readable and writable by its owner, whatever mode it came with.
    QFile::copy(QFINDTESTDATA("data/modbus.xml"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
} // namespace

class ModbusInteropTest : public QObject
{
    Q_OBJECT

    ModbusAbi abi;
    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY2(abi.load(), qPrintable(abi.library.errorString()));
    }

    // The plug-in identifies, reads, writes, resets and sets the clock of a pymodbus server's device.
    void pluginAgainstPymodbus()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        QProcess probe;
        // Importing both modules checks that the server script can run; a missing package fails
        // the test with the setup hint instead of skipping it.
        probe.start(python, {QStringLiteral("-c"),
                             QStringLiteral("import pymodbus.server.async_io, serial_asyncio")});
        QVERIFY2(probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
                     probe.exitCode() == 0,
                 "python3-pymodbus (e python3-serial-asyncio) de /usr/bin/python3 não está instalado: rode "
                 "scripts/setup.sh");
        ChildProcess server;
        // The script is given unit 7. The first line returned by start is taken as the TCP port,
        // so zero means the server never reported one.
        const QString first = server.start(
            python, {QFINDTESTDATA("data/servidor_pymodbus.py"), QStringLiteral("7")}, home.path(), 20000);
        const quint16 port = quint16(first.toUInt());
        QVERIFY2(port != 0, "o servidor pymodbus não informou a porta");

        // A 500 ms timeout and one try.
        Interface object = makeInterface(abi, tcpConfig(port, 500, 1));
        QVERIFY2(object->ops->Connect(object.get()), object->errorText);
        EQUIPINFO info{};
        QVERIFY(object->ops->GetEquipInfo(object.get(), 7, &info));
        QCOMPARE(info.id_equip, 123456u);
        QCOMPARE(int(info.v_dados), 5);
        QCOMPARE(fieldText(info.nome, sizeof info.nome), QStringLiteral("Controlador Python"));
        QCOMPARE(fieldText(info.local, sizeof info.local), QStringLiteral("Laboratório"));
        QCOMPARE(fieldText(info.firmware, sizeof info.firmware), QStringLiteral("1.0-py"));
        QCOMPARE(info.tam_bloco, 301u);

        // The server starts with byte i of unit 7's block at (3i + 1) mod 256, so the first read
        // checks the plug-in against data it did not write itself.
        QByteArray block(301, 0);
        QVERIFY(transfer(object.get(), 7, block, false));
        QByteArray expected(301, 0);
        for (int i = 0; i < 301; ++i)
            expected[i] = char((i * 3 + 1) % 256);
        QCOMPARE(block, expected);
        // Then a pattern with seed 19 is written and read again, so both directions cross the
        // 301-byte block in pieces.
        QByteArray written = pattern(301, 19);
        QVERIFY(transfer(object.get(), 7, written, true));
        QVERIFY(transfer(object.get(), 7, block, false));
        QCOMPARE(block, written);

        QVERIFY(object->ops->ResetEquip(object.get(), 7));
        const QDateTime when(QDate(2030, 12, 31), QTime(23, 59, 58));
        QVERIFY(object->ops->SetDateTime(object.get(), 7, days(when)));
        double read = 0;
        QVERIFY(object->ops->GetDateTime(object.get(), 7, &read));
        // The difference in days times 86400 gives seconds: the clock must come back within half a
        // second.
        QVERIFY(std::fabs(read - days(when)) * 86400 < 0.5);
        // A unit the server does not have is refused in bounded time.
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 8, &info));
        // The interface is destroyed before the server's output is read; the log is then checked
        // for the reset and for the clock set above, field by field.
        object.reset();
        const QString out = server.output();
        QVERIFY2(out.contains(QStringLiteral("\nreset\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("relogio 2030 12 31 23 59 58")), qPrintable(out));
    }

    // mbpoll, a client no one here wrote, reads the simulator's identification and block registers.
    void mbpollReadsSimulator()
    {
        QVERIFY2(!requireTool(QStringLiteral("mbpoll")).isEmpty(),
                 "mbpoll não está instalado: rode scripts/setup.sh");
        ChildProcess sim;
        const quint16 port = startSimulator(sim, copyFixture(home, QStringLiteral("mbpoll.xml")));
        QVERIFY(port != 0);
        // mbpoll options: TCP, slave address 2, zero-based references (-0), and a single poll (-1)
        // instead of its default of polling over and over.
        const QStringList common = {QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-a"),
                                    QStringLiteral("2"),  QStringLiteral("-0"),  QStringLiteral("-1"),
                                    QStringLiteral("-p"), QString::number(port)};
        QString all;
        // 85 input registers from reference 0, printed in hex: the identification record laid out
        // as registers.
        const QMap<int, int> info =
            mbpoll(common + QStringList{QStringLiteral("-t"), QStringLiteral("3:hex"), QStringLiteral("-r"),
                                        QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("85"),
                                        QStringLiteral("127.0.0.1")},
                   &all);
        QVERIFY2(info.size() == 85, qPrintable(all));
        QCOMPARE(info.value(0), 0x1234); // 305419896 = 0x12345678, high word first
        QCOMPARE(info.value(1), 0x5678);
        QCOMPARE(info.value(2), 7);
        // Text takes two characters per register, with the first in the high byte.
        QCOMPARE(info.value(19), int('C') << 8 | int('C')); // "CC-400 Bloco A"
        QCOMPARE(info.value(83), 0);
        QCOMPARE(info.value(84), 246);

        // 100 holding registers from 4096 carry the first 200 bytes of unit 2's block.
        const QMap<int, int> block =
            mbpoll(common + QStringList{QStringLiteral("-t"), QStringLiteral("4:hex"), QStringLiteral("-r"),
                                        QStringLiteral("4096"), QStringLiteral("-c"), QStringLiteral("100"),
                                        QStringLiteral("127.0.0.1")},
                   &all);
        QVERIFY2(block.size() == 100, qPrintable(all));
        const QByteArray expected = fileBlock(QFINDTESTDATA("data/modbus.xml"), 2);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(block.value(4096 + i),
                     int(uint8_t(expected.at(2 * i))) << 8 | uint8_t(expected.at(2 * i + 1)));
    }

    // RTU over a pseudo-terminal pair: the plug-in on one end, the simulator on the other.
    void rtuOverPseudoTerminals()
    {
        const QString socat = requireTool(QStringLiteral("socat"));
        QVERIFY2(!socat.isEmpty(), "socat não está instalado: rode scripts/setup.sh");
        const QString a = home.filePath(QStringLiteral("ttyA"));
        const QString b = home.filePath(QStringLiteral("ttyB"));
        QProcess pair;
        // socat makes two linked pseudo-terminals in raw mode with echo off and puts symlinks to
        // them at a and b; what one end writes, the other reads.
        pair.start(socat, {QStringLiteral("pty,raw,echo=0,link=%1").arg(a),
                           QStringLiteral("pty,raw,echo=0,link=%1").arg(b)});
        QVERIFY(pair.waitForStarted(5000));
        // The guard ends socat on every way out of the test, a failed check included, since
        // QVERIFY returns from the function.
        const auto endPair = qScopeGuard([&pair] {
            pair.terminate();
            pair.waitForFinished(5000);
        });
        QElapsedTimer timer;
        timer.start();
        // The links appear only after socat has started, so the loop waits up to 20 s for both.
        while (!(QFile::exists(a) && QFile::exists(b)) && timer.elapsed() < 20000)
            QThread::msleep(10);
        QVERIFY2(QFile::exists(a) && QFile::exists(b), "socat não criou o par de pseudo-terminais");

        ChildProcess sim;
        const QString file = copyFixture(home, QStringLiteral("rtu.xml"));
        // The simulator sits on end a at 115200 8N1. Units 11, 12 and 10 answer with a broken CRC,
        // a short frame and an exception, and unit 4 answers only after 600 ms.
        const QString first =
            sim.start(QStringLiteral(MODBUS_SIM_PATH),
                      {QStringLiteral("--rtu"), a + QStringLiteral(":115200:N:8:1"),
                       QStringLiteral("--corromper"), QStringLiteral("11"), QStringLiteral("--curto"),
                       QStringLiteral("12"), QStringLiteral("--excecao"), QStringLiteral("10:4"),
                       QStringLiteral("--atraso-unidade"), QStringLiteral("4:600"), file},
                      home.path());
        // The simulator's first line is the device it opened, which must be end a.
        QCOMPARE(first, a);

        // No retries: every request must get its own answer at the first try. Unit 4 answers after
        // the 400 ms timeout but before the pause that follows a failure ends, so its late answer is
        // on the line when the next request goes out; the margins leave room for a loaded machine.
        Interface object = makeInterface(abi, rtuConfig(b, 115200, 400, 0));
        QVERIFY2(object->ops->Connect(object.get()), object->errorText);
        EQUIPINFO info{};
        QVERIFY(object->ops->GetEquipInfo(object.get(), 1, &info));
        // The name holds an en dash and an accented letter, so non-ASCII text must come through
        // the field intact.
        QCOMPARE(fieldText(info.nome, sizeof info.nome), QStringLiteral("FC-10 Sala 1 – Térreo"));
        QCOMPARE(info.tam_bloco, 37u);

        QByteArray block(246, 0);
        QVERIFY(transfer(object.get(), 2, block, false));
        QCOMPARE(block, fileBlock(QFINDTESTDATA("data/modbus.xml"), 2));
        QByteArray written = pattern(246, 23);
        QVERIFY(transfer(object.get(), 2, written, true));
        QVERIFY(transfer(object.get(), 2, block, false));
        QCOMPARE(block, written);
        QVERIFY(object->ops->ResetEquip(object.get(), 1));
        const QDateTime when(QDate(2029, 2, 3), QTime(4, 5, 6));
        QVERIFY(object->ops->SetDateTime(object.get(), 1, days(when)));
        double read = 0;
        QVERIFY(object->ops->GetDateTime(object.get(), 1, &read));
        // Over RTU the clock is allowed three seconds instead of the half second allowed over TCP.
        QVERIFY(std::fabs(read - days(when)) * 86400 < 3);

        // Silence, a broken CRC, a frame cut short and an exception each fail in bounded time; the line stays
        // usable.
        for (int unit : {6, 11, 12, 10, 99}) {
            QVERIFY2(!object->ops->GetEquipInfo(object.get(), unit, &info),
                     qPrintable(QString::number(unit)));
            QVERIFY(object->ops->GetEquipInfo(object.get(), 3, &info));
            QCOMPARE(info.tam_bloco, 1000u);
        }
        // The search on one RTU line asks every unit; stopped after the first two, it reports nothing more.
        SearchLog log;
        // The callback records each unit found; waitFor(2) waits until two have been recorded.
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        QVERIFY(log.waitFor(2));
        object->ops->StopSearch(object.get());
        const QList<int32_t> found = log.snapshot();
        QCOMPARE(found.mid(0, 2), (QList<int32_t>{1, 2}));
        // Any report made after StopSearch returned would show up in the snapshot taken 60 ms
        // later.
        QThread::msleep(60);
        QCOMPARE(log.snapshot(), found);

        // An answer that comes after the timeout is never taken for the next request's.
        for (int i = 0; i < 3; ++i) {
            // Unit 4's late answer is on the line when unit 3 is asked; taking it would fail the
            // block-size check, and the request to unit 1 checks the exchange after that too.
            QVERIFY(!object->ops->GetEquipInfo(object.get(), 4, &info));
            QVERIFY(object->ops->GetEquipInfo(object.get(), 3, &info));
            QCOMPARE(info.tam_bloco, 1000u);
            QVERIFY(object->ops->GetEquipInfo(object.get(), 1, &info));
            QCOMPARE(info.tam_bloco, 37u);
        }
        // The interface goes first; then the simulator must exit with code 0, and its copy of the
        // file must hold the pattern written to unit 2.
        object.reset();
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(fileBlock(file, 2), written);
    }
};

TAVIX_TEST_MAIN(ModbusInteropTest, "pt_BR")
#include "tst_modbusinterop.moc"
