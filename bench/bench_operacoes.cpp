// Reads a simulated network of 100 devices with 4 KB blocks (2 ms per plug-in call) in the
// operations dialog and prints what the runner costs beside the plug-in's own time, per run and
// the median of the runs:  bench_operacoes [BIN_DIR [RUNS]]
#include "TestMain.h"
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/OperacoesThread.h"
#include "comm/PluginPackage.h"
#include "common/Folders.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"
#include "project/Rede.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace
{
// The network size. main compares the number of successful reads against it and returns 0 only
// when all devices of the last run were read.
constexpr int Equipamentos = 100;
constexpr int Bloco = 4096;

// A "raw" 4 KB block: the checksum and 1023 four-byte values.
QByteArray modelo()
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<equipamento nome_equip=\"Bench\" id_equip=\"77\" firmware=\"1\" v_dados=\"1\" tam_bloco=\"" +
        QByteArray::number(Bloco) +
        "\">\n<var tipo=\"unsigned\" descricao=\"Checksum\" offset=\"0\" storage_size=\"2\" "
        "byte_order=\"LSB\" min=\"0\" max=\"65535\" default=\"0\"/>\n<grupos><grupo descricao=\"G\">\n";
    // (4096 − 2) / 4 = 1023 four-byte values at offsets 2, 6, … 4090. The last one ends at byte
    // 4093, right after the two-byte checksum at offset 0.
    for (int i = 0; i < (Bloco - 2) / 4; ++i)
        xml += "<variavel tipo=\"unsigned\" descricao=\"V" + QByteArray::number(i) + "\" offset=\"" +
               QByteArray::number(2 + 4 * i) +
               "\" storage_size=\"4\" byte_order=\"LSB\" min=\"0\" max=\"4000000000\" default=\"0\"/>\n";
    xml += "</grupo></grupos></equipamento>\n";
    return xml;
}
} // namespace

int main(int argc, char **argv)
{
    TavixTest::prepareEnvironment();
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    // An empty first argument falls back to the compile-time TAVIX_BIN_DIR, like no argument at
    // all.
    const QString bin =
        argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVIX_BIN_DIR);
    QDir(pasta.path()).mkpath(QStringLiteral("Equipamentos"));
    Folders::setProgramDir(pasta.path());
    Folders::setDataDir(pasta.path());
    const QString arquivoModelo = pasta.filePath(QStringLiteral("Equipamentos/Bench.eqp"));
    QFile m(arquivoModelo);
    if (!m.open(QIODevice::WriteOnly) || m.write(modelo()) < 0) return 1;
    m.close();

    Equipamento fonte;
    if (!fonte.LoadTemplate(arquivoModelo, true)) {
        std::fprintf(stderr, "%s\n", qPrintable(fonte.LoadError()));
        return 1;
    }
    // Each value is derived from its description's hash, taken modulo 4,000,000,000, so it stays
    // inside the variable's max. The block then holds differing values rather than zeros.
    for (const auto &v : fonte.GetGroup(0).vars)
        v->SetValueAsString(QString::number(qHash(v->GetDescricao()) % 4000000000u));
    // Every simulated device gets this same hex block.
    const QString dados = fonte.GetDataText();
    QFile sim(pasta.filePath(QStringLiteral("bench.xml")));
    if (!sim.open(QIODevice::WriteOnly)) return 1;
    sim.write("<?xml version=\"1.0\"?>\n<simulador>\n");
    for (int i = 1; i <= Equipamentos; ++i)
        sim.write(
            QStringLiteral("<equip end=\"%1\" id_equip=\"77\" v_dados=\"1\" nome=\"B%1\" dados=\"%2\"/>\n")
                .arg(QString::number(i), dados)
                .toUtf8());
    sim.write("</simulador>\n");
    sim.close();

    const auto pacote = PluginPackage::load(bin + QStringLiteral("/Interfaces/libsimulador.so"),
                                            QStringLiteral("libsimulador.so"));
    Rede rede;
    rede.comm = pacote->createInterface();
    rede.configs = InterfaceConfigs(
        QStringLiteral("arquivo=%1\nbloco=256\nlatencia_ms=2\n").arg(sim.fileName()).toUtf8());
    rede.comm->setConfigs(rede.configs);
    if (!rede.comm->connect()) return 1;
    // The devices take addresses 1..100, the same addresses the simulator file declares.
    for (int i = 1; i <= Equipamentos; ++i) {
        auto e = std::make_unique<Equipamento>();
        e->LoadTemplate(arquivoModelo, true);
        e->SetAddress(i);
        rede.equips.Add(std::move(e));
    }

    // What the runner does per device apart from talking: load the template, decode the block.
    QElapsedTimer parte;
    parte.start();
    // Ten template loads, then ten hex parses and decodes. Dividing nanoseconds by 1e7 gives ms
    // per iteration: 50,000,000 ns over 10 is 5 ms.
    for (int i = 0; i < 10; ++i) {
        Equipamento e;
        e.LoadTemplate(arquivoModelo, false);
    }
    const double carga = double(parte.nsecsElapsed()) / 1e7;
    parte.restart();
    for (int i = 0; i < 10; ++i) {
        VxBuffer b;
        b.FromHexStrict(dados);
        (void)fonte.DecodeData(b);
    }
    const double decodificacao = double(parte.nsecsElapsed()) / 1e7;
    std::printf("por equipamento: modelo %.2f ms, decodificação %.2f ms\n", carga, decodificacao);

    // Runs of one read each; the median, since a shared machine adds pauses to some of them.
    const int corridas = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    std::vector<double> custos;
    long long lidos = 0;
    for (int corrida = 0; corrida < corridas; ++corrida) {
        QElapsedTimer relogio;
        int64_t totalNs = 0;
        int64_t pluginNs = 0;
        std::vector<bool> ok;
        {
            // Each run has its own dialog and thread, destroyed at the end of this scope before
            // the next run.
            TJanelaOperacoes janela(nullptr, rede.equips);
            Operacoes ler{LER};
            OperacoesThread thread(&janela, janela, ler, rede.equips, rede);
            // The total ends when the Ok button is clicked, the moment the dialog would let the
            // user leave.
            QObject::connect(janela.btOk(), &QPushButton::clicked, &janela,
                             [&] { totalNs = relogio.nsecsElapsed(); });
            QTimer ok5;
            // Polls every millisecond and clicks Ok as soon as the runner enables it. The delay
            // between the end of the reads and the click stays near 1 ms.
            QObject::connect(&ok5, &QTimer::timeout, &janela, [&] {
                if (janela.btOk()->isEnabled()) janela.btOk()->click();
            });
            ok5.start(1);
            janela.show();
            relogio.start();
            thread.start();
            janela.exec();
            // Waits for the thread before reading its plug-in time and results.
            thread.wait();
            pluginNs = thread.TempoPluginNs();
            ok = thread.Sucesso();
        }
        lidos = static_cast<long long>(std::count(ok.begin(), ok.end(), true));
        const double total = double(totalNs) / 1e6;
        const double plugin = double(pluginNs) / 1e6;
        // Cost of the runner as a percentage of plug-in time. For example, a 204 ms total with 200
        // ms in the plug-in gives 2%.
        custos.push_back(100.0 * (total - plugin) / plugin);
        std::printf("%d equipamentos x %d bytes, latencia 2 ms: %lld lidos; total %.1f ms, plug-in %.1f ms, "
                    "runner %.1f ms = %.1f%% do tempo do plug-in\n",
                    Equipamentos, Bloco, lidos, total, plugin, total - plugin, custos.back());
        // Stops after the first run that did not read every device. The exit code then reports the
        // failure.
        if (lidos != Equipamentos) break;
    }
    rede.comm->disconnect();
    // Sorted so the median (the upper middle for an even count), the minimum and the maximum can
    // be read off.
    std::sort(custos.begin(), custos.end());
    std::printf("runner: mediana %.1f%% do tempo do plug-in em %zu corridas (mínimo %.1f%%, máximo %.1f%%; "
                "alvo <= 2%%)\n",
                custos[custos.size() / 2], custos.size(), custos.front(), custos.back());
    return lidos == Equipamentos ? 0 : 1;
}
