// The network simulator, driven through the C ABI of the built library only.
#include "SimuladorAbi.h"
#include "TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
// Deleter for Interface: hands the object back to the plug-in's own Destroy through its ops table.
// Dropping an Interface therefore tears the simulator object down at scope end;
// destroyWhileSearching relies on that teardown stopping a running search.
struct Destroyer {
    void operator()(CommInterface *object) const { object->ops->Destroy(object); }
};
using Interface = std::unique_ptr<CommInterface, Destroyer>;

// Builds the key=value text the plug-in takes as its configuration, one key per line. For example,
// configBytes("a.xml") gives
// "arquivo=a.xml\nbloco=256\nlatencia_ms=0\ntimeout_ms=1\nbusca_ms=20\n". The 1 ms timeout keeps
// expected failures quick. busca sets the pause between search reports.
QByteArray configBytes(const QString &file, int bloco = 256, int latencia = 0, int timeout = 1,
                       int busca = 20)
{
    return QStringLiteral("arquivo=%1\nbloco=%2\nlatencia_ms=%3\ntimeout_ms=%4\nbusca_ms=%5\n")
        .arg(file, QString::number(bloco), QString::number(latencia), QString::number(timeout),
             QString::number(busca))
        .toUtf8();
}

// The contents the fixture gives address 10, which readPieces compares against. Byte i is (i*7+3)
// mod 256, so the bytes run 3, 10, 17, …; byte 36 is 255 and byte 37 wraps to 6.
QByteArray pattern1000()
{
    QByteArray bytes(1000, 0);
    for (int i = 0; i < 1000; ++i)
        bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

// Current local time as days since 1899-12-30 plus the fraction of the day; for example, 06:00
// adds 21600000/86400000 = 0.25. The clock tests multiply differences by 86400 to compare in
// seconds.
double nowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// Reads a fixed-size char field of an ABI struct. strnlen stops at capacity, so a field filled to
// its last byte with no terminator is still read within bounds. The bytes are decoded as UTF-8.
QString text(const char *field, size_t capacity)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, capacity)));
}

// Attributes of the equip element with address `end` in a written file, in file order.
QList<std::pair<QString, QString>> equipAttributes(const QString &path, int end)
{
    // An unopenable file yields an empty list, the same as an absent address.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    // Scans the whole document and returns at the first equip whose end attribute text equals the
    // decimal address. The match is textual, so a file value such as "010" would not match 10.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"equip" &&
            xml.attributes().value(QStringLiteral("end")) == QString::number(end)) {
            QList<std::pair<QString, QString>> list;
            // Attributes are copied in document order, which persistenceAfterDisconnect relies on
            // to check that attributes keep their places.
            for (const auto &a : xml.attributes())
                list.append({a.name().toString(), a.value().toString()});
            return list;
        }
    }
    // Also reached when the XML is malformed, since the reader then reports atEnd.
    return {};
}

// Linear lookup where the first pair with that name wins. A missing name gives an empty QString,
// whose toInt() is 0 in clocks.
QString attribute(const QList<std::pair<QString, QString>> &list, const QString &name)
{
    for (const auto &a : list)
        if (a.first == name) return a.second;
    return {};
}

// Collects what a search reports, from whatever thread the plug-in uses.
struct SearchLog {
    // Guards addresses and offMainThread, which the plug-in's thread writes while the test thread
    // waits and reads.
    std::mutex mutex;
    std::condition_variable changed;
    QList<int32_t> addresses;
    // Starts true and is cleared if any report arrives on the thread that built this log. The flag
    // therefore stays true when no reports arrive at all.
    bool offMainThread = true;
    // Captured at construction, so a SearchLog must be created on the thread the test runs on.
    QThread *mainThread = QThread::currentThread();

    // Plain function matching the StartSearch callback signature; context must be the SearchLog
    // passed to StartSearch.
    static void callback(void *context, int32_t address)
    {
        auto *self = static_cast<SearchLog *>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->addresses.append(address);
        if (QThread::currentThread() == self->mainThread) self->offMainThread = false;
        // Notifies while still holding the lock, so waitFor re-checks its predicate after every
        // report.
        self->changed.notify_all();
    }
    // Hang guard only: a healthy search ends long before it.
    bool waitFor(qsizetype count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form re-checks after each wake-up, including spurious ones. It returns
        // false only when fewer than count reports exist after 20 seconds, turning a stuck search
        // into a failed QVERIFY.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return addresses.size() >= count; });
    }
    // Returns a copy taken under the lock, so comparisons never race with the plug-in thread
    // appending.
    QList<int32_t> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return addresses;
    }
};
} // namespace

// Every slot builds its own interfaces from the one library loaded in initTestCase. home holds the
// fixture copies and the redirected user data folder. fixtures numbers the copies and the bad
// files so that no two tests share a file.
class SimuladorTest : public QObject
{
    Q_OBJECT

    SimuladorAbi abi;
    QTemporaryDir home;
    int fixtures = 0;

    // A private copy of a fixture (the simulator writes back into it).
    QString copyFixture(const QString &name = QStringLiteral("rede.xml"))
    {
        // For example, the second call gives home/2/rede.xml. A separate copy per test keeps the
        // simulator's write-backs from leaking into other tests or into the shipped data.
        const QString dir = home.filePath(QString::number(++fixtures));
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        QFile::copy(QFINDTESTDATA("data/rede.xml"), path);
        // Makes the copy writable by its owner even if the source data is read-only, so write-back
        // on Disconnect can succeed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // from selects another loaded copy of the plug-in (relativeNameLookup's); otherwise the shared
    // abi is used. SetConfigs is called before returning, while record is still alive.
    Interface make(const QByteArray &config, SimuladorAbi *from = nullptr)
    {
        SimuladorAbi &plugin = from ? *from : abi;
        Interface object(plugin.createInterface());
        ConfigRecord record(config);
        object->ops->SetConfigs(object.get(), &record.record);
        return object;
    }

    // A failed Connect only warns and still returns the object, so each test asserts the
    // connection state itself. The timeout is fixed at 1 ms.
    Interface connected(const QString &path, int bloco = 256, int latencia = 0, int busca = 20)
    {
        Interface object = make(configBytes(path, bloco, latencia, 1, busca));
        if (!object->ops->Connect(object.get())) qWarning() << "Connect:" << object->errorText;
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // The user's data folder of the plug-in, kept inside the test's own folder.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")).toLocal8Bit());
        // On failure, the library's own error string becomes the message.
        QVERIFY2(abi.load(), qPrintable(abi.library.errorString()));
    }

    void exports()
    {
        QCOMPARE(QString::fromUtf8(abi.getDescription()), QStringLiteral("Simulador"));
        QCOMPARE(abi.getAbiVersion(), 1u);
        // Addresses are formatted as plain decimal text.
        QCOMPARE(QByteArray(abi.formatAddress(247)), QByteArray("247"));
        TavixConfigs *defaults = abi.getDefaultConfigs();
        QVERIFY(defaults);
        QCOMPARE(
            QByteArray(reinterpret_cast<const char *>(defaults->data), defaults->size),
            QByteArray("arquivo=simulador.xml\nbloco=256\nlatencia_ms=0\ntimeout_ms=200\nbusca_ms=20\n"));
        // Both the record and its data are released with std::free, matching how the plug-in hands
        // them out through this ABI.
        std::free(defaults->data);
        std::free(defaults);
    }

    // Each row pairs a configuration text with the expected GetMaxBlockSize. Unknown keys and a
    // line with no '=' are skipped without losing bloco, and \r\n endings are accepted. Zero,
    // negative, non-numeric, oversized and empty values all give 256.
    void configSettings_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<uint>("maxBlock");
        QTest::newRow("given") << QByteArray("bloco=100\n") << 100u;
        QTest::newRow("crlf") << QByteArray("arquivo=a.xml\r\nbloco=64\r\n") << 64u;
        QTest::newRow("unknownKeys") << QByteArray("cor=azul\nbloco=32\nx\n") << 32u;
        QTest::newRow("zero") << QByteArray("bloco=0\n") << 256u;
        QTest::newRow("negative") << QByteArray("bloco=-5\n") << 256u;
        QTest::newRow("notANumber") << QByteArray("bloco=abc\n") << 256u;
        QTest::newRow("tooLarge") << QByteArray("bloco=99999999999\n") << 256u;
        QTest::newRow("empty") << QByteArray() << 256u;
    }
    void configSettings()
    {
        QFETCH(QByteArray, config);
        QFETCH(uint, maxBlock);
        Interface object = make(config);
        QCOMPARE(object->ops->GetMaxBlockSize(object.get()), maxBlock);
        // Passing no configuration returns the block size to 256, even after bloco=100 or another
        // value was applied.
        object->ops->SetConfigs(object.get(), nullptr);
        QCOMPARE(object->ops->GetMaxBlockSize(object.get()), 256u);
    }

    void connectFailure_data()
    {
        // content is written as the simulation file; reason is a fragment the error must contain.
        // An empty reason matches any message, since contains of an empty string is true.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "<?xml version=\"1.0\"?>";
        QTest::newRow("notXml") << QByteArray("isto não é xml") << QString();
        QTest::newRow("emptyFile") << QByteArray() << QString();
        QTest::newRow("dtd") << head + "<!DOCTYPE simulador [<!ENTITY a \"aaaa\">]><simulador/>"
                             << QStringLiteral("DTD");
        // Builds 70 nested x elements under the root, deep enough for the nesting error
        // ("aninhados").
        QByteArray deep = head + "<simulador>";
        for (int i = 0; i < 70; ++i)
            deep += "<x>";
        for (int i = 0; i < 70; ++i)
            deep += "</x>";
        QTest::newRow("tooDeep") << deep + "</simulador>" << QStringLiteral("aninhados");
        QTest::newRow("wrongRoot") << head + "<rede/>" << QStringLiteral("simulador");
        QByteArray crowded = head + "<simulador>\n<equip end=\"1\"";
        for (int i = 0; i < 60000; ++i)
            crowded += " a" + QByteArray::number(i) + "=\"1\"";
        QTest::newRow("tooManyAttributes")
            << crowded + "/></simulador>" << QStringLiteral("elemento com mais de 1024 atributos (linha 2)");
        QTest::newRow("missingEnd") << head + "<simulador><equip id_equip=\"1\"/></simulador>"
                                    << QStringLiteral("'end'");
        QTest::newRow("repeatedEnd") << head + "<simulador><equip end=\"5\"/><equip end=\"5\"/></simulador>"
                                     << QStringLiteral("repetido");
        QTest::newRow("negativeEnd") << head + "<simulador><equip end=\"-1\"/></simulador>"
                                     << QStringLiteral("'end'");
        QTest::newRow("vDadosTooBig") << head + "<simulador><equip end=\"1\" v_dados=\"65536\"/></simulador>"
                                      << QStringLiteral("'v_dados'");
        QTest::newRow("oddHex") << head + "<simulador><equip end=\"1\" dados=\"ABC\"/></simulador>"
                                << QStringLiteral("'dados'");
        QTest::newRow("badHex") << head + "<simulador><equip end=\"1\" dados=\"0G\"/></simulador>"
                                << QStringLiteral("'dados'");
        QTest::newRow("badClock") << head + "<simulador><equip end=\"1\" relogio=\"1h\"/></simulador>"
                                  << QStringLiteral("'relogio'");
    }
    void connectFailure()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // The ++fixtures counter is shared with copyFixture, so every row gets a fresh file name.
        const QString path = home.filePath(QStringLiteral("ruim-%1.xml").arg(++fixtures));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Interface object = make(configBytes(path));
        QVERIFY(!object->ops->Connect(object.get()));
        QVERIFY(!object->ops->IsConnected(object.get()));
        // errorText is a fixed array inside the object; sizeof bounds the read.
        const QString error = text(object->errorText, sizeof object->errorText);
        // Every invalid-file message begins with this prefix naming the configured path, followed
        // by the specific reason.
        QVERIFY2(error.startsWith(QStringLiteral("Arquivo de simulação '%1' inválido: ").arg(path)),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void connectMissingFile()
    {
        Interface object = make(configBytes(QStringLiteral("nao-existe.xml")));
        QVERIFY(!object->ops->Connect(object.get()));
        QCOMPARE(text(object->errorText, sizeof object->errorText),
                 QStringLiteral("Arquivo de simulação 'nao-existe.xml' não encontrado"));
        // Nothing answers while disconnected, and that fails at once.
        EQUIPINFO info{};
        // Both calls are expected to return false without a connection; the null context is never
        // dereferenced because no search starts.
        QVERIFY(!object->ops->GetEquipInfo(object.get(), 10, &info));
        QVERIFY(!object->ops->StartSearch(object.get(), &SearchLog::callback, nullptr));
        object->ops->Disconnect(object.get()); // harmless
        object->ops->StopSearch(object.get()); // harmless
    }

    void identification_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<uint>("idEquip");
        QTest::addColumn<int>("vDados");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("local");
        QTest::addColumn<uint>("tamBloco");
        // Columns after answers are checked only for answering rows; the others fill them with
        // zeros and empty strings.
        QTest::newRow("plain") << 10 << true << 1001u << 1 << "Equip 10"
                               << "1.0"
                               << "Sala" << 1000u;
        // 40 two-byte characters cut to 63 bytes keep 31 whole ones.
        QTest::newRow("cutTexts") << 11 << true << 1002u << 2 << QString(31, QChar(0xE9)) << QString(31, u'x')
                                  << QStringLiteral("Depósito") << 16u;
        // The fixture's sem_info device at 12 refuses identification but still serves its block
        // (see readPieces). The mudo device at 13 answers nothing, and 99 is not in the file.
        QTest::newRow("semInfo") << 12 << false << 0u << 0 << ""
                                 << ""
                                 << "" << 0u;
        QTest::newRow("mudo") << 13 << false << 0u << 0 << ""
                              << ""
                              << "" << 0u;
        QTest::newRow("absent") << 99 << false << 0u << 0 << ""
                                << ""
                                << "" << 0u;
    }
    void identification()
    {
        QFETCH(int, address);
        QFETCH(bool, answers);
        Interface object = connected(copyFixture());
        QVERIFY(object->ops->IsConnected(object.get()));
        EQUIPINFO info{};
        QCOMPARE(object->ops->GetEquipInfo(object.get(), address, &info), answers);
        // A row that must not answer ends here, so its expected columns are never compared.
        if (!answers) return;
        QTEST(uint(info.id_equip), "idEquip");
        QTEST(int(info.v_dados), "vDados");
        QTEST(text(info.nome, sizeof info.nome), "nome");
        QTEST(text(info.firmware, sizeof info.firmware), "firmware");
        QTEST(text(info.local, sizeof info.local), "local");
        QTEST(uint(info.tam_bloco), "tamBloco");
    }

    void readPieces()
    {
        Interface object = connected(copyFixture(), 256);
        CommInterface *c = object.get();
        const uint32_t piece = c->ops->GetMaxBlockSize(c);
        QCOMPARE(piece, 256u);
        QByteArray block;
        // Reads in pieces of the reported limit: offsets 0, 256, 512 and 768, with the last piece
        // 1000 − 768 = 232 bytes.
        for (uint32_t offset = 0; offset < 1000; offset += piece) {
            const uint32_t count = std::min<uint32_t>(piece, 1000 - offset);
            QByteArray part(count, 0);
            QVERIFY(c->ops->ReadBlock(c, 10, offset, count, reinterpret_cast<uint8_t *>(part.data())));
            block += part;
        }
        QCOMPARE(block, pattern1000());

        QByteArray buffer(300, 0);
        auto *dest = reinterpret_cast<uint8_t *>(buffer.data());
        QVERIFY(!c->ops->ReadBlock(c, 10, 0, 257, dest));          // larger than the limit
        QVERIFY(!c->ops->ReadBlock(c, 10, 990, 20, dest));         // past the end
        // In 32 bits, 0xFFFFFFF0 + 32 wraps to 16, below the block size, so this row checks that
        // the range test handles the wrap.
        QVERIFY(!c->ops->ReadBlock(c, 10, 0xFFFFFFF0u, 32, dest)); // offset + count wraps
        QVERIFY(!c->ops->ReadBlock(c, 13, 0, 4, dest));            // mudo
        QVERIFY(c->ops->ReadBlock(c, 12, 0, 4, dest));             // sem_info still answers the rest
        QCOMPARE(buffer.left(4), QByteArray::fromRawData("\x00\x11\x22\x33", 4));
    }

    void writePieces()
    {
        Interface object = connected(copyFixture(), 256);
        CommInterface *c = object.get();
        EQUIPINFO info{};
        // Returns 0xFFFFFFFF when GetEquipInfo fails, so a failure cannot be mistaken for a real
        // block size such as 0.
        auto size = [&](int address) {
            info = EQUIPINFO{};
            return c->ops->GetEquipInfo(c, address, &info) ? info.tam_bloco : 0xFFFFFFFFu;
        };
        auto write = [&](uint32_t offset, const QByteArray &bytes) {
            return c->ops->WriteBlock(c, 10, offset, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                      uint32_t(bytes.size()));
        };
        // A whole 1000-byte block in pieces.
        QByteArray block = pattern1000();
        // Reversing the pattern makes the data differ from what the fixture holds, so the
        // read-back proves the writes took effect.
        std::reverse(block.begin(), block.end());
        // block.mid(768, 256) yields only the last 232 bytes, so the pieces end exactly at 1000.
        for (int offset = 0; offset < 1000; offset += 256)
            QVERIFY(write(uint32_t(offset), block.mid(offset, 256)));
        QCOMPARE(size(10), 1000u);
        QByteArray back(1000, 0);
        for (uint32_t offset = 0; offset < 1000; offset += 256)
            QVERIFY(c->ops->ReadBlock(c, 10, offset, std::min<uint32_t>(256, 1000 - offset),
                                      reinterpret_cast<uint8_t *>(back.data()) + offset));
        QCOMPARE(back, block);

        QVERIFY(!write(0, QByteArray(257, 'x'))); // larger than the limit
        QVERIFY(write(0, QByteArray(10, 'a')));   // offset 0 starts a new block
        QCOMPARE(size(10), 10u);
        QVERIFY(!write(11, QByteArray(4, 'g'))); // a gap
        QCOMPARE(size(10), 10u);
        QVERIFY(write(10, QByteArray(10, 'b'))); // appends
        QVERIFY(write(5, QByteArray(10, 'c')));  // overwrites inside
        QCOMPARE(size(10), 20u);
        // After 10 'a' at 0, 10 'b' at 10 and 10 'c' at 5, bytes 0–4 are a, 5–14 are c and 15–19
        // are b.
        QByteArray now(20, 0);
        QVERIFY(c->ops->ReadBlock(c, 10, 0, 20, reinterpret_cast<uint8_t *>(now.data())));
        QCOMPARE(now, QByteArray("aaaaacccccccccc"
                                 "bbbbb"));
        QVERIFY(!c->ops->WriteBlock(c, 13, 0, reinterpret_cast<const uint8_t *>("x"), 1)); // mudo
    }

    void faultSwitches()
    {
        // Address 14 is the fixture device carrying the fault attributes named below.
        Interface object = connected(copyFixture(), 256);
        CommInterface *c = object.get();
        QByteArray buffer(256, 0);
        auto *dest = reinterpret_cast<uint8_t *>(buffer.data());
        // falha_leitura=300: only the pieces covering byte 300 fail.
        QVERIFY(c->ops->ReadBlock(c, 14, 0, 256, dest));
        // The piece 256–511 contains byte 300, so the whole read fails.
        QVERIFY(!c->ops->ReadBlock(c, 14, 256, 256, dest));
        QVERIFY(!c->ops->ReadBlock(c, 14, 300, 1, dest));
        QVERIFY(c->ops->ReadBlock(c, 14, 299, 1, dest));
        // Bytes 301–500 stop short of nothing but start after 300, so the read succeeds.
        QVERIFY(c->ops->ReadBlock(c, 14, 301, 200, dest));
        // falha_escrita=20
        const auto *src = reinterpret_cast<const uint8_t *>(buffer.constData());
        // A write of 21 bytes from 0 touches byte 20 and fails; 20 bytes (0–19) succeed.
        QVERIFY(!c->ops->WriteBlock(c, 14, 0, src, 21));
        QVERIFY(!c->ops->WriteBlock(c, 14, 20, src, 1));
        QVERIFY(c->ops->WriteBlock(c, 14, 0, src, 20));
        QVERIFY(!c->ops->WriteBlock(c, 14, 21, src, 1)); // a gap after the block just cut to 20 bytes
        // falha_reset, falha_relogio
        QVERIFY(!c->ops->ResetEquip(c, 14));
        // Reset works for a normal device and for sem_info, but not for mudo or an address missing
        // from the file.
        QVERIFY(c->ops->ResetEquip(c, 10));
        QVERIFY(c->ops->ResetEquip(c, 12));
        QVERIFY(!c->ops->ResetEquip(c, 13));
        QVERIFY(!c->ops->ResetEquip(c, 99));
        double clock = 0;
        QVERIFY(!c->ops->GetDateTime(c, 14, &clock));
        QVERIFY(!c->ops->SetDateTime(c, 14, nowDays()));
    }

    void clocks()
    {
        const QString path = copyFixture();
        {
            Interface object = connected(path);
            CommInterface *c = object.get();
            double clock = 0;
            QVERIFY(c->ops->GetDateTime(c, 11, &clock)); // relogio=3600
            // (clock − now) in days times 86400 gives seconds. With relogio=3600, the device runs
            // about an hour ahead, within a 60-second tolerance.
            QVERIFY(std::fabs((clock - nowDays()) * 86400.0 - 3600.0) < 60.0);
            QVERIFY(c->ops->GetDateTime(c, 10, &clock));
            QVERIFY(std::fabs((clock - nowDays()) * 86400.0) < 60.0);
            // Sets the clock one day back, so the next read differs from now by about −86400
            // seconds.
            QVERIFY(c->ops->SetDateTime(c, 10, nowDays() - 1.0));
            QVERIFY(c->ops->GetDateTime(c, 10, &clock));
            QVERIFY(std::fabs((clock - nowDays()) * 86400.0 + 86400.0) < 60.0);
            // A NaN date and 1e12 days, far beyond any calendar date, are rejected.
            QVERIFY(!c->ops->SetDateTime(c, 10, std::nan("")));
            QVERIFY(!c->ops->SetDateTime(c, 10, 1e12));
            QVERIFY(!c->ops->GetDateTime(c, 13, &clock)); // mudo
        }
        // The offset is what the file keeps.
        const int offset = attribute(equipAttributes(path, 10), QStringLiteral("relogio")).toInt();
        // Once the object is destroyed at the end of the block, the file's relogio holds the
        // stored offset, about −86400 seconds.
        QVERIFY2(std::abs(offset + 86400) < 60, qPrintable(QString::number(offset)));
    }

    void search()
    {
        Interface object = connected(copyFixture());
        SearchLog log;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        // Six reports form one full round: four reachable devices, the first again, then -1.
        QVERIFY(log.waitFor(6));
        object->ops->StopSearch(object.get());
        // Not mudo, in file order; then the first again; then the end.
        QCOMPARE(log.snapshot(), QList<int32_t>({10, 11, 12, 14, 10, -1}));
        QVERIFY(log.offMainThread);
    }

    void stopSearchMidway()
    {
        // Long intervals: the search (six reports) is far from its end when the first arrives,
        // however slowly this thread gets back to stopping it.
        constexpr int interval = 500;
        // The third argument to connected is latencia, so interval goes to busca: 500 ms between
        // reports.
        Interface object = connected(copyFixture(), 256, 0, interval);
        SearchLog log;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        QVERIFY(log.waitFor(1));
        object->ops->StopSearch(object.get());
        const QList<int32_t> atStop = log.snapshot();
        QVERIFY(!atStop.contains(-1));
        // 2 × 500 + 100 = 1100 ms, enough for two more reports had the search kept running.
        QThread::msleep(2 * interval + 100); // two more intervals: nothing may follow the stop
        QCOMPARE(log.snapshot(), atStop);

        // A new search after a stop starts from the beginning; Disconnect stops it too.
        SearchLog second;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &second));
        QVERIFY(second.waitFor(1));
        object->ops->Disconnect(object.get());
        const QList<int32_t> atDisconnect = second.snapshot();
        // The new search reports address 10 first again, rather than resuming where the stopped
        // one left off.
        QCOMPARE(atDisconnect.first(), 10);
        QThread::msleep(2 * interval + 100);
        QCOMPARE(second.snapshot(), atDisconnect);
    }

    void destroyWhileSearching()
    {
        SearchLog log;
        {
            // No Stop or Disconnect is called; destruction alone must end the 20 ms search.
            Interface object = connected(copyFixture(), 256, 0, 20);
            QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        } // Destroy joins the search thread
        const QList<int32_t> atDestroy = log.snapshot();
        // 100 ms spans five report intervals, so any surviving search thread would have added
        // reports.
        QThread::msleep(100);
        QCOMPARE(log.snapshot(), atDestroy);
    }

    void persistenceAfterDisconnect()
    {
        const QString path = copyFixture();
        {
            // Reading only leaves the file as it was.
            QFile original(path);
            QVERIFY(original.open(QIODevice::ReadOnly));
            const QByteArray before = original.readAll();
            original.close();
            Interface object = connected(path);
            QByteArray buffer(4, 0);
            QVERIFY(
                object->ops->ReadBlock(object.get(), 10, 0, 4, reinterpret_cast<uint8_t *>(buffer.data())));
            // Disconnect after a read only must leave the file byte-for-byte unchanged.
            object->ops->Disconnect(object.get());
            QVERIFY(original.open(QIODevice::ReadOnly));
            QCOMPARE(original.readAll(), before);
        }
        {
            Interface object = connected(path);
            QVERIFY(object->ops->WriteBlock(object.get(), 10, 0,
                                            reinterpret_cast<const uint8_t *>("\x01\x02\xAB"), 3));
            // Disconnect after a write saves the model back to the file; the connection ends even
            // so.
            object->ops->Disconnect(object.get());
            QVERIFY(!object->ops->IsConnected(object.get()));
        }
        const auto attributes = equipAttributes(path, 10);
        QStringList names;
        for (const auto &a : attributes)
            names << a.first;
        // Known and unknown attributes keep their places.
        QCOMPARE(names,
                 QStringList({"end", "id_equip", "v_dados", "nome", "firmware", "local", "cor", "dados"}));
        QCOMPARE(attribute(attributes, QStringLiteral("cor")), QStringLiteral("azul"));
        // The three written bytes are saved as uppercase hex and replace the old block entirely.
        QCOMPARE(attribute(attributes, QStringLiteral("dados")), QStringLiteral("0102AB"));
        // Attributes of devices this session never touched are written back unchanged.
        QCOMPARE(attribute(equipAttributes(path, 14), QStringLiteral("falha_leitura")),
                 QStringLiteral("300"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readLine().startsWith("<?xml version=\"1.0\"?>"));
        // Comments and other elements under the root survive, in their places.
        const QByteArray rest = written.readAll();
        // The XML declaration, the root's own attribute, the comment and the first equip keep
        // their order and line breaks.
        QVERIFY(rest.startsWith("<simulador versao=\"1\">\n<!-- a comment -->\n<equip end=\"10\""));
        const qsizetype note = rest.indexOf("<nota autor=\"Ana\">Rede de <b>teste</b></nota>");
        // The nota element, with its mixed content, stays between the equip elements for addresses
        // 11 and 12.
        QVERIFY(note > rest.indexOf("end=\"11\"") && note < rest.indexOf("end=\"12\""));

        Interface again = connected(path);
        EQUIPINFO info{};
        QVERIFY(again->ops->GetEquipInfo(again.get(), 10, &info));
        // Reconnecting reads the saved file: the block is now the 3 written bytes, and the
        // non-ASCII local text survives the round trip.
        QCOMPARE(info.tam_bloco, 3u);
        QVERIFY(again->ops->GetEquipInfo(again.get(), 11, &info));
        QCOMPARE(text(info.local, sizeof info.local), QStringLiteral("Depósito"));
    }

    void twoInterfacesOneFile()
    {
        const QString path = copyFixture();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        Interface a = connected(path);
        // Another spelling of the same file still shares the model.
        Interface b =
            connected(QFileInfo(path).absolutePath() + QStringLiteral("/./") + QFileInfo(path).fileName());
        QVERIFY(b->ops->IsConnected(b.get()));
        QVERIFY(a->ops->WriteBlock(a.get(), 11, 0, reinterpret_cast<const uint8_t *>("\x55\x66"), 2));
        QByteArray seen(2, 0);
        QVERIFY(b->ops->ReadBlock(b.get(), 11, 0, 2, reinterpret_cast<uint8_t *>(seen.data())));
        QCOMPARE(seen, QByteArray("\x55\x66"));

        a->ops->Disconnect(a.get());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // a's Disconnect writes nothing while b still holds the model. The file changes only when
        // b, the last user, disconnects.
        QCOMPARE(file.readAll(), before); // b still uses the model
        file.close();
        b->ops->Disconnect(b.get());
        QCOMPARE(attribute(equipAttributes(path, 11), QStringLiteral("dados")), QStringLiteral("5566"));
    }

    void identificationFromManyThreads()
    {
        Interface object = connected(copyFixture());
        CommInterface *c = object.get();
        std::atomic<int> answered{0};
        QList<QThread *> threads;
        // Four threads × 50 calls must all succeed, giving 200. n%2 alternates addresses 10 and
        // 11, and the connection must stay up throughout.
        for (int i = 0; i < 4; ++i) {
            threads << QThread::create([&] {
                for (int n = 0; n < 50; ++n) {
                    EQUIPINFO info{};
                    if (c->ops->GetEquipInfo(c, 10 + n % 2, &info) && c->ops->IsConnected(c)) ++answered;
                }
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            // wait returns false after 20 seconds, so a deadlock fails the test instead of
            // blocking it.
            QVERIFY(thread->wait(20000)); // hang guard
            delete thread;
        }
        QCOMPARE(answered.load(), 200);
    }

    // The network shipped for demonstrations loads and shows each kind of device.
    void demonstrationNetwork()
    {
        const QString path = home.filePath(QStringLiteral("demo.xml"));
        // The demonstration file is copied into home so its write-backs never touch the shipped
        // one.
        QVERIFY(QFile::copy(QStringLiteral(DEMO_NETWORK_PATH), path));
        Interface object = connected(path);
        QVERIFY(object->ops->IsConnected(object.get()));
        SearchLog log;
        QVERIFY(object->ops->StartSearch(object.get(), &SearchLog::callback, &log));
        QVERIFY(log.waitFor(1));
        // Waits for one more report per pass until -1 arrives; each wait is bounded by 20 seconds.
        for (qsizetype n = 2; !log.snapshot().contains(-1); ++n)
            QVERIFY(log.waitFor(n));
        object->ops->StopSearch(object.get());
        QList<int32_t> found = log.snapshot();
        found.removeLast(); // -1
        found.removeLast(); // the repeated first address
        int identified = 0, silent = 0;
        QSet<uint> versions;
        for (int32_t address : std::as_const(found)) {
            EQUIPINFO info{};
            if (object->ops->GetEquipInfo(object.get(), address, &info)) {
                ++identified;
                // Packs the model and data version into one key. For example, id 1001 with version
                // 2 gives 100100002. Keys stay distinct because v_dados cannot exceed 65535
                // (connectFailure rejects 65536).
                versions.insert(info.id_equip * 100000u + info.v_dados);
                QVERIFY(info.tam_bloco > 0);
            } else {
                ++silent;
            }
        }
        QVERIFY(identified >= 3);
        QCOMPARE(silent, 1);           // sem_info: found, not identified
        QVERIFY(versions.size() >= 3); // more than one data version of a model
        // One device is mudo: never found.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // found now lists each reported device once, so it plus the one never-reported device must
        // equal the number of equip elements.
        QCOMPARE(file.readAll().count("<equip "), found.size() + 1);
    }

    void relativeNameLookup()
    {
        // A private copy of the plug-in with a simulation file beside it.
        const QString dir = home.filePath(QStringLiteral("programa/Interfaces"));
        QVERIFY(QDir().mkpath(dir));
        const QString pluginCopy = dir + QStringLiteral("/libsimulador.so");
        QVERIFY(QFile::copy(QStringLiteral(SIMULADOR_PATH), pluginCopy));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/rede.xml"), dir + QStringLiteral("/demo.xml")));
        // The copy is made writable so the write-back beside the plug-in can succeed.
        QFile::setPermissions(dir + QStringLiteral("/demo.xml"), QFile::ReadOwner | QFile::WriteOwner);
        SimuladorAbi copy;
        // Pointing this loader at the private copy makes "beside the plug-in" mean dir rather than
        // the build folder.
        copy.library.setFileName(pluginCopy);
        QVERIFY(copy.load());

        {
            Interface object = make(configBytes(QStringLiteral("demo.xml")), &copy);
            QVERIFY(object->ops->Connect(object.get()));
            QVERIFY(
                object->ops->WriteBlock(object.get(), 12, 0, reinterpret_cast<const uint8_t *>("\x07"), 1));
        } // written back beside the plug-in, whose folder is writable
        QCOMPARE(attribute(equipAttributes(dir + QStringLiteral("/demo.xml"), 12), QStringLiteral("dados")),
                 QStringLiteral("07"));

        // The user's folder is looked up first, and its file takes the changes.
        const QString userDir = home.filePath(QStringLiteral("xdg/tst_simulador/Interfaces"));
        QVERIFY(QDir().mkpath(userDir));
        QFile user(userDir + QStringLiteral("/demo.xml"));
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write("<?xml version=\"1.0\"?><simulador><equip end=\"77\" dados=\"AA\"/></simulador>");
        user.close();
        {
            Interface object = make(configBytes(QStringLiteral("demo.xml")), &copy);
            QVERIFY2(object->ops->Connect(object.get()), object->errorText);
            EQUIPINFO info{};
            QVERIFY(object->ops->GetEquipInfo(object.get(), 77, &info));
            // Address 10 exists only in the file beside the plug-in, so its absence shows that the
            // user's file was loaded.
            QVERIFY(!object->ops->GetEquipInfo(object.get(), 10, &info));
            QVERIFY(
                object->ops->WriteBlock(object.get(), 77, 0, reinterpret_cast<const uint8_t *>("\xBB"), 1));
        }
        QCOMPARE(attribute(equipAttributes(user.fileName(), 77), QStringLiteral("dados")),
                 QStringLiteral("BB"));
        // Unloaded only after every interface made from it has been destroyed at the end of the
        // blocks above.
        copy.library.unload();
    }
};

TAVIX_TEST_MAIN(SimuladorTest, "pt_BR")
#include "tst_simulador.moc"
