// Discovery against identification on a simulated network of 247 devices: the search paces
// itself (busca_ms) apart from the devices' answers (latencia_ms), so finding the addresses takes
// a fraction of identifying them one after another. Prints the times and the ratios.
//
//   build/bench/bench_busca [busca_ms=5] [latencia_ms=200] [devices=247]
#include "comm/CommHandle.h"
#include "comm/EquipInfoThread.h"
#include "comm/InterfaceConfigs.h"
#include "comm/PluginPackage.h"
#include "common/UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace
{
// Parses the argument at index i as an int and returns it only if parsing succeeds and the value
// is not negative. A missing index yields an empty string, which fails to parse, so the default is
// used. For example, "-3" and "abc" both return padrao.
int argumento(const QStringList &args, int i, int padrao)
{
    bool ok = false;
    const int v = args.value(i).toInt(&ok);
    return ok && v >= 0 ? v : padrao;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults are busca_ms 5, latencia_ms 200 and 247 devices. The device count is clamped to
    // 1..100000, so an argument of 0 becomes 1.
    const int busca = argumento(args, 1, 5);
    const int latencia = argumento(args, 2, 200);
    const int total = std::clamp(argumento(args, 3, 247), 1, 100000);

    // The temporary directory and the simulation file inside it are removed when dir goes out of
    // scope at the end of main.
    QTemporaryDir dir;
    const QString simulacao = QDir(dir.path()).filePath(QStringLiteral("bench.xml"));
    {
        // The inner scope closes and flushes the file before the plug-in is configured to read it.
        QFile f(simulacao);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("<?xml version=\"1.0\"?>\n<simulador>\n");
        // One equip per address from 1 to total, all with the same id and data. Each address
        // therefore answers an identification the same way.
        for (int i = 1; i <= total; ++i)
            f.write(QStringLiteral("<equip end=\"%1\" id_equip=\"410\" v_dados=\"1\" nome=\"FC-10 %1\" "
                                   "firmware=\"2.04\" local=\"Sala %1\" dados=\"00\"/>\n")
                        .arg(i)
                        .toUtf8());
        f.write("</simulador>\n");
    }

    // Any UserError thrown while loading, configuring or talking to the plug-in reaches the catch
    // at the end, which prints it and exits with 1.
    try {
        const QString lib = QStringLiteral(TAVIX_BIN_DIR "/Interfaces/libsimulador.so");
        auto pacote = PluginPackage::load(lib, QStringLiteral("libsimulador.so"));
        std::unique_ptr<CommHandle> comm = pacote->createInterface();
        if (!comm) return 1;
        InterfaceConfigs configs;
        // timeout_ms is set to the same number as latencia_ms. The %2 placeholder appears twice
        // and both take the latency argument.
        configs.setBytes(QStringLiteral("arquivo=%1\nlatencia_ms=%2\ntimeout_ms=%2\nbusca_ms=%3\n")
                             .arg(simulacao, QString::number(latencia), QString::number(busca))
                             .toUtf8());
        comm->setConfigs(configs);
        if (!comm->connect()) {
            std::fprintf(stderr, "Connect: %s\n", qPrintable(comm->errorText()));
            return 1;
        }
        // Context object passed to both the search and the identification pool. It lives until the
        // end of the try block, covering both.
        QObject receptor;

        // Discovery: every address reported, up to the end of the search.
        QElapsedTimer relogio;
        QEventLoop laco;
        // Counting through a set means a repeated report does not inflate the "encontrados" figure
        // printed at the end.
        QSet<int32_t> encontrados; // the simulator reports one address twice
        relogio.start();
        // The address -1 marks the end of the search and quits the event loop. Every other value
        // is recorded. laco.exec() below blocks until that end marker arrives.
        comm->startSearch(&receptor, [&](int32_t address) {
            if (address == -1)
                laco.quit();
            else
                encontrados.insert(address);
        });
        laco.exec();
        const double tBusca = relogio.nsecsElapsed() / 1e9;
        comm->stopSearch();

        // Identification one after another.
        relogio.restart();
        int identificados = 0;
        // Each address from 1 to total is asked in turn, so the times add up. If each answer takes
        // latencia_ms, the defaults give about 247 × 200 ms ≈ 49 s.
        for (int i = 1; i <= total; ++i) {
            EQUIPINFO info;
            if (comm->getEquipInfo(i, info)) ++identificados;
        }
        const double tSequencial = relogio.nsecsElapsed() / 1e9;

        // Identification on the pool, as the search dialog does it.
        int recebidos = 0;
        relogio.restart();
        // The callback counts results and quits the same event loop once exactly total of them
        // have arrived. The timing therefore ends with the last identification.
        comm->identificacao().begin(&receptor, [&](const EquipInfo &) {
            if (++recebidos == total) laco.quit();
        });
        for (int i = 1; i <= total; ++i)
            comm->identificacao().identificar(i - 1, i);
        laco.exec();
        const double tPool = relogio.nsecsElapsed() / 1e9;
        comm->identificacao().end();
        comm->disconnect();

        std::printf("dispositivos: %d (encontrados %d, identificados %d)\n", total, int(encontrados.size()),
                    identificados);
        std::printf("busca_ms=%d latencia_ms=%d\n", busca, latencia);
        std::printf("procura (endereços):              %8.3f s\n", tBusca);
        std::printf("identificação um por um:          %8.3f s\n", tSequencial);
        std::printf("identificação no pool (%d threads): %6.3f s\n", IdentificacaoPool::MaxThreads, tPool);
        // Ratios above 1 mean identifying took that many times longer than finding the addresses.
        std::printf("razão identificação um por um / procura: %.1fx\n", tSequencial / tBusca);
        std::printf("razão identificação no pool / procura:   %.1fx\n", tPool / tBusca);
    } catch (const UserError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
