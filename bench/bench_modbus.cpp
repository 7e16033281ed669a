// Reading a 4 KB block over loopback TCP through the Modbus plug-in against a bare libmodbus loop of the
// same register reads, both against the device simulator; and the time of a whole search (247 unit ids,
// 20 ms timeouts). Run by hand: build/bench/bench_modbus [rounds]
#include "ModbusTestKit.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <modbus.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// A 4096-byte block read 246 bytes at a time takes 16 full pieces plus one of 160 bytes, which
// gives the 17 reads in the printout.
constexpr int blockSize = 4096;
constexpr int piece = 246;

// Takes the vector by value and sorts it. For an even count it returns the upper middle element.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int readsPerRound = 50;

    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("bench.xml"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        QByteArray hex;
        for (int i = 0; i < blockSize; ++i)
            hex += QByteArray::number((i * 7 + 1) % 256 + 256, 16).right(2).toUpper();
        out.write("<?xml version=\"1.0\"?>\n<simulador>\n");
        // The simulator holds four units, at 1, 50, 120 and 247, all with the same block. The
        // search over 247 ids should report these.
        for (int unit : {1, 50, 120, 247})
            out.write(
                "<equip end=\"" + QByteArray::number(unit) +
                "\" id_equip=\"1400\" v_dados=\"4\" nome=\"Bancada\" firmware=\"1\" local=\"Lab\" dados=\"" +
                hex + "\"/>\n");
        out.write("</simulador>\n");
    }
    ChildProcess sim;
    const quint16 port = startSimulator(sim, file);
    ModbusAbi abi;
    // A port of 0 from startSimulator, like a plug-in that fails to load, ends the run with 1.
    if (!port || !abi.load()) {
        std::fprintf(stderr, "simulador ou plug-in indisponível\n");
        return 1;
    }

    Interface plugin = makeInterface(abi, tcpConfig(port, 1000, 0, 20));
    if (!plugin->ops->Connect(plugin.get())) return 1;
    modbus_t *bare = modbus_new_tcp("127.0.0.1", port);
    // A bare libmodbus context on the same port, addressing unit 1 like the plug-in reads below.
    if (!bare || modbus_connect(bare) == -1 || modbus_set_slave(bare, 1) == -1) return 1;

    QByteArray dest(blockSize, 0);
    uint16_t regs[MODBUS_MAX_READ_REGISTERS];
    auto viaPlugin = [&] {
        for (int offset = 0; offset < blockSize; offset += piece) {
            const int count = std::min(piece, blockSize - offset);
            if (!plugin->ops->ReadBlock(plugin.get(), 1, uint32_t(offset), uint32_t(count),
                                        reinterpret_cast<uint8_t *>(dest.data()) + offset))
                return false;
        }
        return true;
    };
    auto viaLibmodbus = [&] {
        for (int offset = 0; offset < blockSize; offset += piece) {
            // Converts the piece's bytes into 16-bit registers, rounding up: 246 bytes give 123
            // and the last 160 give 80. The start register is 0x1000 plus half the byte offset.
            const int count = (std::min(piece, blockSize - offset) + 1) / 2;
            if (modbus_read_registers(bare, 0x1000 + offset / 2, count, regs) != count) return false;
        }
        return true;
    };
    // Returns microseconds per block read: total nanoseconds / 1e3 / readsPerRound. It returns -1
    // as soon as any read fails.
    auto perRead = [&](auto &&read) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < readsPerRound; ++i) {
            if (!read()) return -1.0;
        }
        return double(timer.nsecsElapsed()) / 1e3 / readsPerRound;
    };
    // One untimed read through each path before measuring.
    viaPlugin();
    viaLibmodbus();
    std::vector<double> pluginUs, bareUs;
    // Rounds alternate between the two paths, so pauses on a shared machine fall on both alike.
    for (int r = 0; r < rounds; ++r) {
        pluginUs.push_back(perRead(viaPlugin));
        bareUs.push_back(perRead(viaLibmodbus));
    }
    modbus_close(bare);
    modbus_free(bare);
    const double p = median(pluginUs), b = median(bareUs);
    std::printf("bloco de 4096 bytes (17 leituras), mediana de %d rodadas de %d:\n", rounds, readsPerRound);
    std::printf("  plug-in:       %8.1f us\n  libmodbus puro: %8.1f us\n  razão:          %8.3f\n", p, b,
                p / b);

    SearchLog log;
    QElapsedTimer timer;
    timer.start();
    if (!plugin->ops->StartSearch(plugin.get(), &SearchLog::callback, &log)) return 1;
    // Polls every 5 ms for the -1 end marker, giving up after 60 s.
    while (!log.snapshot().contains(-1) && timer.elapsed() < 60000)
        QThread::msleep(5);
    const qint64 searchMs = timer.elapsed();
    plugin->ops->StopSearch(plugin.get());
    QStringList found;
    for (int32_t a : log.snapshot())
        found << QString::number(a);
    std::printf("busca de 247 unidades (20 ms): %lld ms; relatadas: %s\n", searchMs,
                qPrintable(found.join(u' ')));

    // How long StopSearch takes in the middle of a search (worst of a few).
    qint64 worstStopUs = 0;
    // Five searches, each stopped after a growing delay (30, 47, 64, 81, 98 ms). The slowest
    // StopSearch is kept.
    for (int i = 0; i < 5; ++i) {
        SearchLog again;
        // Gives up with 1 if a search cannot start or waitFor(1) returns false.
        if (!plugin->ops->StartSearch(plugin.get(), &SearchLog::callback, &again) || !again.waitFor(1))
            return 1;
        QThread::msleep(30 + 17 * i);
        QElapsedTimer stop;
        stop.start();
        plugin->ops->StopSearch(plugin.get());
        worstStopUs = std::max(worstStopUs, stop.nsecsElapsed() / 1000);
    }
    std::printf("StopSearch no meio da busca: pior de 5 = %.1f ms\n", double(worstStopUs) / 1000);
    return 0;
}
