// The operation runner in its dialog, end to end through the simulator plug-in.
#include "TestMain.h"

#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/OperacoesThread.h"
#include "comm/PluginPackage.h"
#include "common/Configuracoes.h"
#include "common/Folders.h"
#include "devices/Equipamento.h"
#include "devices/Historico.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/Variavel.h"
#include "project/Rede.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

namespace
{
using Cor = OperacoesView::Cor;

// What a run showed.
struct Execucao {
    // One flag per device, taken from `thread.Sucesso()` after the thread has finished; it stays
    // empty when the list has no devices.
    std::vector<bool> ok;
    // Each row's status text and the colour of that text, both read after `exec()` returns, in row
    // order.
    QStringList status;
    QList<QColor> cores;
    QList<QList<int>> progresso; // every value each row's bar took
    bool fechouDurante = false;  // Esc or a close request ended the dialog while it ran
    int tentativas = 0;          // how often that was tried
};

// Returns the first variable whose description matches, inside the first matching group. On a miss
// it returns a marker text rather than crashing, so a `QCOMPARE` still prints which value was
// missing.
QString valor(const Equipamento &e, const QString &grupo, const QString &var)
{
    for (const auto &g : e.groups)
        if (g->descricao == grupo)
            for (const auto &v : g->vars)
                if (v->GetDescricao() == var) return v->GetValueAsString();
    return QStringLiteral("<ausente>");
}

// Same lookup as `valor`, but it writes the value through `SetValueAsString`.
void mudar(Equipamento &e, const QString &grupo, const QString &var, const QString &texto)
{
    for (const auto &g : e.groups)
        if (g->descricao == grupo)
            for (const auto &v : g->vars)
                if (v->GetDescricao() == var) {
                    v->SetValueAsString(texto);
                    return;
                }
    // `QFAIL` records the failure and returns only from this helper, so the calling test runs on
    // with the value unchanged.
    QFAIL(qPrintable(QStringLiteral("variável ausente: ") + var));
}
} // namespace

// Every test builds a simulation file, a network on it and a project list, then runs the
// operations through `rodar` in the real dialog. Each test checks rows, colours, progress, the
// project's devices and the file the simulator kept.
class TestOperacoes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    // Loaded once in `initTestCase`; each network's interface is created from it.
    std::shared_ptr<PluginPackage> m_pacote;
    // Replaced by every `conectar`, so each test starts with an empty device list on a fresh
    // interface.
    std::unique_ptr<Rede> m_rede;
    // Only grows. It names each simulation file `sim1.xml`, `sim2.xml` and so on, so no test reads
    // a file another test wrote.
    int m_simulacoes = 0;
    // Path of the current simulation file, used by `dadosNoArquivo` and by the hashing in
    // `escritaInterrompida`.
    QString m_simulacao;

    // A device of the project, from a template, at an address.
    std::unique_ptr<Equipamento> equip(const QString &modelo, int end)
    {
        // A template that fails to load only gives a warning. The device is still returned, so the
        // later comparisons show what went wrong.
        auto e = std::make_unique<Equipamento>();
        if (!e->LoadTemplate(modelo, true)) qWarning() << e->LoadError();
        // Both the numeric address and its decimal text are set, since the read test compares
        // `end_string` as well as `end`.
        e->SetAddress(end);
        e->end_string = QString::number(end);
        return e;
    }

    // The block of a template's defaults with some values changed, as hexadecimal text.
    QString bloco(const QString &modelo, const QList<std::array<QString, 3>> &valores = {})
    {
        // The temporary device is used only for its encoded defaults plus the listed edits.
        auto e = equip(modelo, 1);
        // Each triple is group, variable, text. An unknown name fails through `mudar`.
        for (const auto &[g, v, t] : valores)
            mudar(*e, g, v, t);
        return e->GetDataText();
    }

    // A connected network on a new simulation file of `equips` elements.
    bool conectar(const QStringList &equips, uint32_t bloco = 256, uint32_t latencia = 0,
                  const QByteArray &raiz = {})
    {
        // The previous network is dropped before its successor is built on the next file.
        if (m_rede) m_rede.reset();
        // Pre-increment gives the first file the suffix 1.
        m_simulacao = m_pasta.filePath(QStringLiteral("sim%1.xml").arg(++m_simulacoes));
        QFile f(m_simulacao);
        if (!f.open(QIODevice::WriteOnly)) return false;
        // `raiz` goes in verbatim as attributes of the root element, for example
        // `recusa_blocos="1"`.
        f.write("<?xml version=\"1.0\"?>\n<simulador " + raiz + ">\n");
        for (const QString &e : equips)
            f.write(e.toUtf8() + '\n');
        f.write("</simulador>\n");
        f.close();
        m_rede = std::make_unique<Rede>();
        m_rede->comm = m_pacote->createInterface();
        // The piece size (`bloco`, 256 by default), the latency and a 10 ms timeout all reach the
        // simulator through these configs.
        m_rede->configs =
            InterfaceConfigs(QStringLiteral("arquivo=%1\nbloco=%2\nlatencia_ms=%3\ntimeout_ms=10\n")
                                 .arg(m_simulacao, QString::number(bloco), QString::number(latencia))
                                 .toUtf8());
        // The configs are set before `connect`, so the interface opens this test's file.
        m_rede->comm->setConfigs(m_rede->configs);
        // On failure the interface's own error text is logged and the test's `QVERIFY` on the
        // result fails.
        if (!m_rede->comm->connect()) {
            qWarning() << m_rede->comm->errorText();
            return false;
        }
        return true;
    }

    // Name and location derive from the address (`E2`, `Sala 2`), which `lerEscreverRelogio` and
    // `mesmoModelo` check. `extra` adds fault attributes such as `falha_escrita`.
    static QString simEquip(int end, uint32_t id, int v, const QString &dados, const QString &extra = {})
    {
        return QStringLiteral(
                   "<equip end=\"%1\" id_equip=\"%2\" v_dados=\"%3\" nome=\"E%1\" local=\"Sala %1\" "
                   "dados=\"%4\" %5/>")
            .arg(QString::number(end), QString::number(id), QString::number(v), dados, extra);
    }

    // The block the simulation file holds for a device, after the network disconnected.
    QString dadosNoArquivo(int end)
    {
        // Callers that run again afterwards must reconnect first, as `escritaInterrompida` does
        // before its second write.
        m_rede->comm->disconnect();
        QFile f(m_simulacao);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QXmlStreamReader xml(&f);
        // The first start element is the root. Going on enters its children; every other element
        // is skipped whole.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("simulador")) continue;
            if (xml.attributes().value(QLatin1String("end")).toInt() == end)
                return xml.attributes().value(QLatin1String("dados")).toString().remove(u' ').toUpper();
            xml.skipCurrentElement();
        }
        // No device at that address yields an empty string.
        return {};
    }

    // Runs in the real dialog; `durante` is called while it is open, then OK is clicked once enabled.
    Execucao rodar(const Operacoes &ops, ListaEquips &lista,
                   const std::function<void(TJanelaOperacoes &)> &durante = {})
    {
        // The lambdas connected below capture `r` by reference. They live only as long as
        // `janela`, which dies before `r` is returned.
        Execucao r;
        TJanelaOperacoes janela(nullptr, lista);
        // One list per dialog row; every `valueChanged` of a row's bar appends the new value.
        r.progresso.resize(janela.linhas());
        for (int i = 0; i < janela.linhas(); ++i)
            connect(janela.progresso(i), &QProgressBar::valueChanged, &janela,
                    [&r, i](int v) { r.progresso[i].append(v); });
        // The thread is given the dialog as parent and as its view, plus the operations, list and
        // network it works on.
        OperacoesThread thread(&janela, janela, ops, lista, *m_rede);
        // Polls the dialog every 2 ms from the event loop that `exec()` runs.
        QTimer relogio;
        relogio.setInterval(2);
        connect(&relogio, &QTimer::timeout, &janela, [&] {
            // The test's own hook runs first on each tick, while the dialog is still open.
            if (durante) durante(janela);
            // A disabled OK means the run is still going. An enabled OK ends the dialog on the
            // same tick through the click below.
            if (!janela.btOk()->isEnabled()) {
                // Neither Esc nor a close request ends a running dialog.
                janela.reject();
                // Counts the close attempts, so a test such as `cancelar` can show that some
                // happened while the run went on.
                ++r.tentativas;
                // Hidden or closable after `reject()` would mean a running dialog let itself be
                // closed.
                if (!janela.isVisible() || janela.canClose()) r.fechouDurante = true;
            } else {
                janela.btOk()->click();
            }
        });
        // The timer starts before the thread and `exec()`, so even a run that ends at once is seen
        // and closed.
        relogio.start();
        thread.start();
        janela.exec();
        // `exec()` returns once OK is clicked. Waiting on the thread then makes `Sucesso()` and
        // the row texts final.
        thread.wait();
        r.ok = thread.Sucesso();
        for (int i = 0; i < janela.linhas(); ++i) {
            r.status << janela.status(i)->text();
            r.cores << janela.status(i)->palette().color(QPalette::WindowText);
        }
        return r;
    }

private Q_SLOTS:
    // Copies the built templates and two test templates into the temporary folder, points the
    // program and data folders at it, and loads the simulator plug-in.
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        // The build directory comes from the environment, and the test stops at once without it.
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR");
        QVERIFY(!bin.isEmpty());
        QDir raiz(m_pasta.path());
        raiz.mkpath(QStringLiteral("Equipamentos"));
        for (const QString &t :
             QDir(bin + QStringLiteral("/Equipamentos")).entryList({QStringLiteral("*.eqp")}))
            QVERIFY(QFile::copy(bin + QStringLiteral("/Equipamentos/") + t,
                                raiz.filePath(QStringLiteral("Equipamentos/") + t)));
        // These two come from the test's data folder; `pecas` and `escritaInterrompida` use them
        // for their block sizes.
        for (const QString &t : {QStringLiteral("Bloco1000.eqp"), QStringLiteral("Bloco512.eqp")})
            QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("data/") + t),
                                raiz.filePath(QStringLiteral("Equipamentos/") + t)));
        Folders::setProgramDir(m_pasta.path());
        Folders::setDataDir(m_pasta.path());
        // At least five templates must be found through the folders just set.
        QVERIFY(ListaTemplatesGlobal::Instance()->Count() >= 5);
        m_pacote = PluginPackage::load(bin + QStringLiteral("/Interfaces/libsimulador.so"),
                                       QStringLiteral("libsimulador.so"));
        QVERIFY(m_pacote);
    }

    // The network, whose interface came from the package, is released before the package.
    void cleanupTestCase()
    {
        m_rede.reset();
        m_pacote.reset();
    }

    // Read, edit, write with reset and clocks on a network of three devices.
    void lerEscreverRelogio()
    {
        // Addresses 1 and 3 share one block, while address 2 carries a different model and data
        // version.
        const QString fc = bloco(QStringLiteral("FC10_v1.eqp"),
                                 {{QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento"),
                                   QStringLiteral("Fan 1")}});
        const QString cc =
            bloco(QStringLiteral("CC400_v3.eqp"),
                  {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"), QStringLiteral("Aud")}});
        QVERIFY(conectar({simEquip(1, 410, 1, fc), simEquip(2, 1400, 3, cc), simEquip(3, 410, 1, fc)}));
        ListaEquips &equips = m_rede->equips;
        equips.Add(equip(QStringLiteral("FC10_v1.eqp"), 1));
        equips.Add(equip(QStringLiteral("CC400_v3.eqp"), 2));
        equips.Add(equip(QStringLiteral("FC10_v1.eqp"), 3));
        // All three start marked, so the read has to be the thing that clears the marks.
        for (uint32_t i = 0; i < 3; ++i)
            equips.At(i)->modified = true;
        // Kept only to compare pointers; it is not dereferenced after the run.
        const Equipamento *antes = equips.At(0);

        Execucao r = rodar(Operacoes{LER}, equips);
        QCOMPARE(r.ok, (std::vector<bool>{true, true, true}));
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        // Green marks a finished row; the failure tests expect pure red.
        QCOMPARE(r.cores, QList<QColor>(3, QColor(0, 128, 0)));
        QVERIFY(!r.fechouDurante);
        QVERIFY(equips.At(0) != antes); // the read device took the project device's place
        QCOMPARE(valor(*equips.At(0), QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento")),
                 QStringLiteral("Fan 1"));
        QCOMPARE(valor(*equips.At(1), QStringLiteral("Geral"), QStringLiteral("Nome do controlador")),
                 QStringLiteral("Aud"));
        // `local` and `end_string` come from the simulated device (`Sala 2`, `2`), not from the
        // project.
        QCOMPARE(equips.At(1)->local, QStringLiteral("Sala 2"));
        QCOMPARE(equips.At(1)->end_string, QStringLiteral("2"));
        for (uint32_t i = 0; i < 3; ++i)
            QVERIFY(!equips.At(i)->modified);

        // Clocks alone leave unwritten edits marked.
        mudar(*equips.At(1), QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
              QStringLiteral("Novo"));
        // Only device 2 carries an unwritten edit when the clocks run.
        equips.At(1)->modified = true;
        r = rodar(Operacoes{AJUSTAR_RELOGIO}, equips);
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        QVERIFY(equips.At(1)->modified);

        // The write clears the mark. The file then holds exactly the project's block, compared
        // upper-cased through `dadosNoArquivo`.
        r = rodar(Operacoes{ESCREVER, RESETAR}, equips);
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        QVERIFY(!equips.At(1)->modified);
        const QString esperado = equips.At(1)->GetDataText();
        QCOMPARE(dadosNoArquivo(2), esperado);
    }

    // Devices of one model read in a row each end with their own values and identity, none
    // with what an earlier one held.
    void mesmoModelo()
    {
        // Device 1 has a name and password, device 2 has the template's defaults, and device 3 has
        // only a name. A value leaking from one read into the next would show as a wrong name or
        // password.
        const QString a =
            bloco(QStringLiteral("CC400_v3.eqp"),
                  {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"), QStringLiteral("A")},
                   {QStringLiteral("Geral"), QStringLiteral("Senha do usuário"), QStringLiteral("1234")}});
        const QString c =
            bloco(QStringLiteral("CC400_v3.eqp"),
                  {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"), QStringLiteral("C")}});
        QVERIFY(
            conectar({simEquip(1, 1400, 3, a), simEquip(2, 1400, 3, bloco(QStringLiteral("CC400_v3.eqp"))),
                      simEquip(3, 1400, 3, c)}));
        for (int i = 1; i <= 3; ++i)
            m_rede->equips.Add(equip(QStringLiteral("CC400_v3.eqp"), i));
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips);
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        // Row 2 expects `CC-400` and `0000` because its block carries only the template's
        // defaults.
        const QStringList nomes{QStringLiteral("A"), QStringLiteral("CC-400"), QStringLiteral("C")};
        const QStringList senhas{QStringLiteral("1234"), QStringLiteral("0000"), QStringLiteral("0000")};
        for (int i = 0; i < 3; ++i) {
            const Equipamento *e = m_rede->equips.At(uint32_t(i));
            QCOMPARE(valor(*e, QStringLiteral("Geral"), QStringLiteral("Nome do controlador")), nomes[i]);
            QCOMPARE(valor(*e, QStringLiteral("Geral"), QStringLiteral("Senha do usuário")), senhas[i]);
            QCOMPARE(e->end, i + 1);
            QCOMPARE(e->end_string, QString::number(i + 1));
            QCOMPARE(e->local, QStringLiteral("Sala %1").arg(i + 1));
            // Two hex characters per byte, so the block size is half the text length of that
            // device's own block.
            QCOMPARE(e->tam_bloco, uint32_t((i == 1   ? bloco(QStringLiteral("CC400_v3.eqp"))
                                             : i == 0 ? a
                                                      : c)
                                                .size() /
                                            2));
        }
    }

    // Pieces of at most the plug-in's size, progress after each; a write goes the same way, its
    // progress running over the read of the old block, the write and the read-back.
    void pecas_data()
    {
        // The configured piece size is 256, so the reads split into ceiling(size/256) pieces. A
        // 1000-byte block takes 4 pieces (25 each) and a 512-byte block takes 2.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<int>("operacao");
        QTest::addColumn<bool>("conferir");
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<QList<int>>("progresso");
        QTest::newRow("leitura1000") << QStringLiteral("Bloco1000.eqp") << int(LER) << true << true
                                     << QList<int>{25, 50, 75, 100};
        QTest::newRow("leitura512") << QStringLiteral("Bloco512.eqp") << int(LER) << true << true
                                    << QList<int>{50, 100};
        // A write with neither check nor history sends only its own pieces, so it gives the same
        // steps as a read.
        QTest::newRow("escrita1000") << QStringLiteral("Bloco1000.eqp") << int(ESCREVER) << false << false
                                     << QList<int>{25, 50, 75, 100};
        QTest::newRow("escrita512") << QStringLiteral("Bloco512.eqp") << int(ESCREVER) << false << false
                                    << QList<int>{50, 100};
        // The read-back doubles the steps: 2 pieces written plus 2 read give 4 steps of 25.
        QTest::newRow("escrita512Conferida") << QStringLiteral("Bloco512.eqp") << int(ESCREVER) << true
                                             << false << QList<int>{25, 50, 75, 100};
        // History reads the old block first, so there are 4+4+4 = 12 steps. Each value is k*100/12
        // truncated: 1→8, 3→25, 5→41, 12→100.
        QTest::newRow("escrita1000Completa")
            << QStringLiteral("Bloco1000.eqp") << int(ESCREVER) << true << true
            << QList<int>{8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100};
    }
    void pecas()
    {
        QFETCH(QString, modelo);
        QFETCH(int, operacao);
        QFETCH(bool, conferir);
        QFETCH(bool, guardar);
        QFETCH(QList<int>, progresso);
        // Both settings are saved for the run. The guard below deletes the settings file
        // afterwards, so later tests start from the defaults.
        QVERIFY(Configuracoes::SetVerificarEscrita(conferir));
        QVERIFY(Configuracoes::SetHistorico(guardar));
        const auto padrao = qScopeGuard([] { QFile::remove(Configuracoes::Caminho()); });
        auto origem = equip(modelo, 5);
        // The simulated device reports the template's own id, so the model check passes.
        const uint32_t id = origem->id_equip;
        // `123456` is what the device holds; a read must bring it into the project.
        mudar(*origem, QStringLiteral("Geral"), QStringLiteral("Valor"), QStringLiteral("123456"));
        QVERIFY(conectar({simEquip(5, id, 1, origem->GetDataText())}));
        m_rede->equips.Add(equip(modelo, 5));
        // For writes the project holds `99`, so the file changes only if the write really lands.
        if (operacao == ESCREVER)
            mudar(*m_rede->equips.At(0), QStringLiteral("Geral"), QStringLiteral("Valor"),
                  QStringLiteral("99"));
        const Execucao r = rodar(Operacoes{operacao}, m_rede->equips);
        QCOMPARE(r.status, QStringList{QStringLiteral("Concluído")});
        QCOMPARE(r.progresso.at(0), progresso);
        if (operacao == LER) {
            QCOMPARE(valor(*m_rede->equips.At(0), QStringLiteral("Geral"), QStringLiteral("Valor")),
                     QStringLiteral("123456"));
        } else {
            const QString escrito = m_rede->equips.At(0)->GetDataText();
            QCOMPARE(dadosNoArquivo(5), escrito);
        }
    }

    // Each failure shows its text in red on its row, leaves the project's device as it was and
    // lets the next device go on.
    void falhas_data()
    {
        // `atributos` supplies the first device's id, data version and fault. `texto` is the
        // status its row must show.
        QTest::addColumn<QString>("atributos");
        QTest::addColumn<QList<int>>("operacoes");
        QTest::addColumn<QString>("texto");
        // A write is followed by a reset, so the reset fault can be reached.
        const QList<int> ler{LER};
        const QList<int> escrever{ESCREVER, RESETAR};
        QTest::newRow("semInfo") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" sem_info=\"1\"") << ler
                                 << QStringLiteral("Impossível ler informações!");
        QTest::newRow("mudo") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" mudo=\"1\"") << escrever
                              << QStringLiteral("Impossível ler informações!");
        // Id 411 against a project built from the id-410 template.
        QTest::newRow("outroModelo") << QStringLiteral("id_equip=\"411\" v_dados=\"1\"") << ler
                                     << QStringLiteral("Equipamento com ID diferente do projeto.");
        // Data version 9 has no template, so the data cannot be converted.
        QTest::newRow("semTemplate") << QStringLiteral("id_equip=\"410\" v_dados=\"9\"") << ler
                                     << QStringLiteral("Impossível converter os dados!");
        QTest::newRow("leitura") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" falha_leitura=\"100\"")
                                 << ler << QStringLiteral("Timeout ao ler dados 128");
        QTest::newRow("escrita") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" falha_escrita=\"20\"")
                                 << escrever << QStringLiteral("Timeout ao escrever dados");
        QTest::newRow("reset") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" falha_reset=\"1\"")
                               << escrever << QStringLiteral("Erro ao resetar equipamento");
        QTest::newRow("relogio") << QStringLiteral("id_equip=\"410\" v_dados=\"1\" falha_relogio=\"1\"")
                                 << QList<int>{AJUSTAR_RELOGIO} << QStringLiteral("Erro ajustando relógio");
    }
    void falhas()
    {
        QFETCH(QString, atributos);
        QFETCH(QList<int>, operacoes);
        QFETCH(QString, texto);
        const QString fc = bloco(QStringLiteral("FC10_v1.eqp"),
                                 {{QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento"),
                                   QStringLiteral("Lido")}});
        // The first element is written by hand so each row sets its own id and version. Device 2
        // is healthy, which shows the run goes on past the failure.
        QVERIFY(conectar({QStringLiteral("<equip end=\"1\" nome=\"X\" dados=\"%1\" %2/>").arg(fc, atributos),
                          simEquip(2, 410, 1, fc)}));
        m_rede->equips.Add(equip(QStringLiteral("FC10_v1.eqp"), 1));
        m_rede->equips.Add(equip(QStringLiteral("FC10_v1.eqp"), 2));
        Equipamento *primeiro = m_rede->equips.At(0);
        // A project edit that a failed run must not overwrite.
        mudar(*primeiro, QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento"),
              QStringLiteral("Meu"));
        primeiro->modified = true;
        Operacoes ops;
        // `Operacoes` is built by `Add`, one code per entry in the row's list.
        for (int o : operacoes)
            ops.Add(o);

        const Execucao r = rodar(ops, m_rede->equips);
        QCOMPARE(r.status, (QStringList{texto, QStringLiteral("Concluído")}));
        QCOMPARE(r.cores.at(0), QColor(255, 0, 0));
        QCOMPARE(r.ok, (std::vector<bool>{false, true}));
        // The same object is still at index 0, so the failed device was not replaced.
        QCOMPARE(m_rede->equips.At(0), primeiro);
        QVERIFY(primeiro->modified);
        QCOMPARE(valor(*primeiro, QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento")),
                 QStringLiteral("Meu"));
        // Reset and clock failures do not say the data is unlike the device's.
        QCOMPARE(primeiro->lastOperationOk,
                 ops.TransfereDados() && texto != QStringLiteral("Erro ao resetar equipamento") ? false
                                                                                                : true);
    }

    // A write that fails at its first, second, middle or last piece: the device fails in red, the
    // project keeps its values and its mark, no file changes but the device's own memory and the
    // history's new copy of what it held, and writing
    // again once the fault is gone puts the whole block in place.
    void escritaInterrompida_data()
    {
        // `falha` is the offset handed to the simulator. With 256-byte pieces, 0 lies in piece 1,
        // 256 and 500 in piece 2, and 999 in piece 4.
        QTest::addColumn<int>("falha");
        QTest::newRow("primeira") << 0;
        QTest::newRow("segunda") << 256;
        QTest::newRow("meio") << 500;
        QTest::newRow("ultima") << 999;
    }
    void escritaInterrompida()
    {
        QFETCH(int, falha);
        QVERIFY(Configuracoes::SetVerificarEscrita(true));
        QVERIFY(Configuracoes::SetHistorico(true));
        const auto padrao = qScopeGuard([] { QFile::remove(Configuracoes::Caminho()); });
        // The device starts with the template's defaults, which is also what the history copy must
        // hold.
        const QString antigo = bloco(QStringLiteral("Bloco1000.eqp"));
        const QString atributo = QStringLiteral("falha_escrita=\"%1\"").arg(falha);
        QVERIFY(conectar({simEquip(5, 91000, 1, antigo, atributo)}));
        m_rede->equips.Add(equip(QStringLiteral("Bloco1000.eqp"), 5));
        Equipamento *e = m_rede->equips.At(0);
        // Two edits, so the new block differs from the old one.
        mudar(*e, QStringLiteral("Geral"), QStringLiteral("Valor"), QStringLiteral("4000000000"));
        mudar(*e, QStringLiteral("Geral"), QStringLiteral("Nome"), QStringLiteral("Novo"));
        e->modified = true;
        const QString novo = e->GetDataText();
        // Hashes every file under the temporary folder except the simulation file and the settings
        // file, both of which change during the run.
        const auto arquivos = [this] {
            QMap<QString, QByteArray> hashes;
            QDirIterator it(m_pasta.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Compared as paths, so `Configuracoes::Caminho()` must be spelled the same way
                // the iterator spells it.
                if (path == m_simulacao || path == Configuracoes::Caminho()) continue;
                QFile f(path);
                if (f.open(QIODevice::ReadOnly))
                    hashes.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
            }
            return hashes;
        };
        const auto antes = arquivos();

        const Execucao r = rodar(Operacoes{ESCREVER}, m_rede->equips);
        QCOMPARE(r.status, QStringList{QStringLiteral("Timeout ao escrever dados")});
        QCOMPARE(r.cores.at(0), QColor(255, 0, 0));
        QCOMPARE(m_rede->equips.At(0), e);
        QVERIFY(e->modified);
        QCOMPARE(e->GetDataText(), novo);
        // The only new file is the history's copy of what the device held before the write.
        auto depois = arquivos();
        // `take` removes every file that existed before while checking its contents, leaving only
        // files the run created.
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            QCOMPARE(depois.take(it.key()), it.value());
        QCOMPARE(depois.size(), 1);
        Historico::Entrada guardada;
        QVERIFY(Historico::Ler(depois.firstKey(), &guardada));
        QCOMPARE(guardada.evento, Historico::EventoAntes);
        // The history keeps raw bytes, so they are hex-encoded and upper-cased to compare with
        // `antigo`.
        QCOMPARE(QString::fromLatin1(guardada.dados.toHex().toUpper()), antigo);

        // The fault cleared on the device: the same write now lands whole.
        // The simulated device starts a new block with the first piece: it holds the pieces that
        // reached it, or its old block when none did.
        const int escritos = falha / 256 * 256 * 2;
        QCOMPARE(dadosNoArquivo(5), escritos ? novo.left(escritos) : antigo);
        QFile f(m_simulacao);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray texto = f.readAll();
        f.close();
        // Only the fault attribute is removed, leaving the partly written block in the file.
        texto.replace(atributo.toUtf8(), QByteArray());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        f.close();
        // `dadosNoArquivo` disconnected the network, so the second run needs a new connection.
        QVERIFY(m_rede->comm->connect());
        const Execucao r2 = rodar(Operacoes{ESCREVER}, m_rede->equips);
        QCOMPARE(r2.status, QStringList{QStringLiteral("Concluído")});
        QVERIFY(!e->modified);
        QCOMPARE(dadosNoArquivo(5), novo);
    }

    // Cancelling during the second of three devices lets it finish; the third keeps waiting.
    // No piece size from the interface, or a block above 16 MiB: the device fails, nothing is allocated.
    void tamanhoInvalido_data()
    {
        // `raiz` goes on the root element, `atributos` on the device.
        QTest::addColumn<QByteArray>("raiz");
        QTest::addColumn<QString>("atributos");
        QTest::addColumn<int>("operacao");
        QTest::newRow("leituraSemPeca") << QByteArray("recusa_blocos=\"1\"") << QString() << int(LER);
        QTest::newRow("escritaSemPeca") << QByteArray("recusa_blocos=\"1\"") << QString() << int(ESCREVER);
        // 16777216 bytes is 16 MiB, so this size is one byte over the limit.
        QTest::newRow("blocoEnorme") << QByteArray() << QStringLiteral("tam_informado=\"16777217\"")
                                     << int(LER);
    }
    void tamanhoInvalido()
    {
        QFETCH(QByteArray, raiz);
        QFETCH(QString, atributos);
        QFETCH(int, operacao);
        QVERIFY(
            conectar({simEquip(3, 1400, 3, bloco(QStringLiteral("CC400_v3.eqp")), atributos)}, 256, 0, raiz));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v3.eqp"), 3));
        const Equipamento *e = m_rede->equips.At(0);
        const Execucao r = rodar(Operacoes{operacao}, m_rede->equips);
        QCOMPARE(r.status,
                 QStringList{QStringLiteral("Tamanho de bloco inválido informado pelo equipamento")});
        QCOMPARE(r.cores.at(0), QColor(255, 0, 0));
        // The device stays in place, so a failed size check replaces nothing.
        QCOMPARE(m_rede->equips.At(0), e);
    }

    void cancelar()
    {
        const QString fc = bloco(QStringLiteral("FC10_v1.eqp"));
        // Pieces of 32 bytes with 5 ms latency make each read take several timer ticks, so the
        // hook can catch device 2 mid-run.
        QVERIFY(conectar({simEquip(1, 410, 1, fc), simEquip(2, 410, 1, fc), simEquip(3, 410, 1, fc)}, 32, 5));
        for (int i = 1; i <= 3; ++i)
            m_rede->equips.Add(equip(QStringLiteral("FC10_v1.eqp"), i));
        bool cancelado = false;
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips, [&](TJanelaOperacoes &j) {
            // Row 2 leaving `Aguardando` means its device has started. `cancelado` makes the click
            // happen once only.
            if (!cancelado && j.status(1)->text() != QStringLiteral("Aguardando")) {
                cancelado = true;
                QTest::mouseClick(j.btCancelar(), Qt::LeftButton);
                // The button goes disabled as soon as it is clicked, while the run is still
                // ending.
                QVERIFY(!j.btCancelar()->isEnabled());
            }
        });
        QVERIFY(cancelado);
        // The device that had started finishes; the one after it is never begun.
        QCOMPARE(r.status, (QStringList{QStringLiteral("Concluído"), QStringLiteral("Concluído"),
                                        QStringLiteral("Aguardando")}));
        QCOMPARE(r.ok, (std::vector<bool>{true, true, false}));
        // At least one close attempt came while the run was going and did not close the dialog.
        QVERIFY(r.tentativas > 0);
        QVERIFY(!r.fechouDurante);
    }

    void listaVazia()
    {
        // An empty simulation and an empty list. `exec()` only returns if OK becomes enabled with
        // no rows at all.
        QVERIFY(conectar({}));
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips);
        QVERIFY(r.ok.empty());
    }

    // A device of another data version: a read replaces the project's device by one of the
    // device's version, sized as the device said; a write sends converted data and keeps the
    // project's device, still unwritten.
    void conversao()
    {
        const QString v3 = bloco(
            QStringLiteral("CC400_v3.eqp"),
            {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"), QStringLiteral("Versão 3")},
             {QStringLiteral("Temperatura"), QStringLiteral("Setpoint de refrigeração"),
              QStringLiteral("225")}});
        // Both devices hold data version 3 while the project has version 4.
        QVERIFY(conectar({simEquip(4, 1400, 3, v3), simEquip(5, 1400, 3, v3)}));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v4.eqp"), 4));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v4.eqp"), 5));
        Equipamento *antigo = m_rede->equips.At(0);
        antigo->modified = true;
        // `so0` lists only the first device. The checks below show the read replaced it in both
        // `so0` and the network's list.
        ListaEquips so0;
        so0.Add(antigo);
        Execucao r = rodar(Operacoes{LER}, so0);
        QCOMPARE(r.status, QStringList{QStringLiteral("Concluído")});
        Equipamento *lido = m_rede->equips.At(0);
        QVERIFY(lido != antigo);
        QCOMPARE(so0.At(0), lido);
        so0.Clear();
        QCOMPARE(lido->v_dados, 3u);
        // The size follows the device's version 3 block, not the version 4 template.
        QCOMPARE(lido->tam_bloco, uint32_t(v3.size() / 2));
        QCOMPARE(valor(*lido, QStringLiteral("Geral"), QStringLiteral("Nome do controlador")),
                 QStringLiteral("Versão 3"));
        // Set as `225` on the device and expected back as `22.5`.
        QCOMPARE(valor(*lido, QStringLiteral("Temperatura"), QStringLiteral("Setpoint de refrigeração")),
                 QStringLiteral("22.5"));
        QVERIFY(!lido->modified);

        // The write: the converted copy goes to the device, the project keeps its own.
        Equipamento *v4 = m_rede->equips.At(1);
        mudar(*v4, QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
              QStringLiteral("Da versão 4"));
        v4->modified = true;
        ListaEquips so1;
        so1.Add(v4);
        bool viuConversao = false;
        // True if on any tick the row offered its conversion view during the write.
        r = rodar(Operacoes{ESCREVER, RESETAR}, so1,
                  [&](TJanelaOperacoes &j) { viuConversao |= j.verConversao(0) != nullptr; });
        so1.Clear();
        QCOMPARE(r.status, QStringList{QStringLiteral("Concluído")});
        QVERIFY(viuConversao);
        // The project keeps its version 4 object, still marked, since what was written was a
        // converted copy.
        QCOMPARE(m_rede->equips.At(1), v4);
        QCOMPARE(v4->v_dados, 4u);
        QVERIFY(v4->modified);
        // Decoding the file with the version 3 template shows the edit reached the device.
        auto conferido = equip(QStringLiteral("CC400_v3.eqp"), 5);
        QVERIFY(conferido->SetDataText(dadosNoArquivo(5)));
        QCOMPARE(valor(*conferido, QStringLiteral("Geral"), QStringLiteral("Nome do controlador")),
                 QStringLiteral("Da versão 4"));
    }

    // The row of a converted device lists what the conversion did.
    void verConversao()
    {
        const QString v3 = bloco(QStringLiteral("CC400_v3.eqp"));
        QVERIFY(conectar({simEquip(4, 1400, 3, v3)}));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v4.eqp"), 4));
        int linhasLog = -1;
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips, [&](TJanelaOperacoes &j) {
            // Waits for the run's end and the row's conversion button, and acts only once, since
            // `linhasLog` then stops being -1.
            if (linhasLog >= 0 || !j.btOk()->isEnabled() || !j.verConversao(0)) return;
            linhasLog = 0;
            // Queued before the click because the click opens a modal dialog and blocks. The
            // queued call runs inside that dialog's loop, counts its rows and accepts it.
            QTimer::singleShot(0, &j, [&] {
                auto *janela = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(janela && janela->objectName() == QStringLiteral("TJanelaConversao"));
                linhasLog = janela->findChild<QTableWidget *>(QStringLiteral("lvConversao"))->rowCount();
                janela->accept();
            });
            j.verConversao(0)->click();
        });
        QCOMPARE(r.status, QStringList{QStringLiteral("Concluído")});
        // More than five logged entries are expected for the v3 to v4 conversion.
        QVERIFY(linhasLog > 5);
    }

    // A block that passes its checks but cannot be decoded fails the device with the decoder's
    // error; the run ends normally.
    void erroAoDecodificar()
    {
        // 21 bytes: the marker, one zero byte and three more bytes.
        QByteArray bytes("__VXCONFIGS_START\0abc", 21);
        // The checksum is computed over those 21 bytes from 0xFFFF, then appended low byte first.
        // The block therefore passes the marker and checksum checks and fails only when decoded.
        const uint16_t crc = Equipamento::BlockChecksum(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                        uint32_t(bytes.size()), 0xFFFF);
        bytes.append(char(crc & 0xFF)).append(char(crc >> 8));
        const QString fc = bloco(QStringLiteral("FC10_v1.eqp"));
        QVERIFY(
            conectar({simEquip(3, 1400, 3, QString::fromLatin1(bytes.toHex())), simEquip(4, 410, 1, fc)}));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v3.eqp"), 3));
        m_rede->equips.Add(equip(QStringLiteral("FC10_v1.eqp"), 4));
        const Equipamento *e = m_rede->equips.At(0);
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips);
        // Device 4 still finishes, so a decoding error ends only its own row.
        QCOMPARE(r.status, (QStringList{QStringLiteral("ReadNext: overflow!"), QStringLiteral("Concluído")}));
        QCOMPARE(r.cores.at(0), QColor(255, 0, 0));
        QCOMPARE(m_rede->equips.At(0), e);
    }

    // A block damaged on the way fails the device with the codec's reason; the project keeps its values.
    void blocoCorrompido_data()
    {
        // `posicao` is an index into the hex text. 0 changes the first byte and 40 changes byte
        // 20.
        QTest::addColumn<int>("posicao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("marcador") << 0 << QStringLiteral("Bloco de dados inválido (marcador inicial)");
        QTest::newRow("checksum") << 40 << QStringLiteral("Bloco de dados inválido (checksum)");
    }
    void blocoCorrompido()
    {
        QFETCH(int, posicao);
        QFETCH(QString, texto);
        QString v3 = bloco(QStringLiteral("CC400_v3.eqp"),
                           {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
                             QStringLiteral("No aparelho")}});
        // The byte becomes `01` if it was `00`, otherwise `00`, so it always changes.
        v3.replace(posicao, 2,
                   v3.mid(posicao, 2) == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00"));
        QVERIFY(conectar({simEquip(3, 1400, 3, v3)}));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v3.eqp"), 3));
        Equipamento *e = m_rede->equips.At(0);
        mudar(*e, QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
              QStringLiteral("No projeto"));
        // Taken after the project edit, to show a failed read leaves every value alone.
        const QString antes = e->GetDataText();
        const Execucao r = rodar(Operacoes{LER}, m_rede->equips);
        QCOMPARE(r.status, QStringList{texto});
        QCOMPARE(r.cores.at(0), QColor(255, 0, 0));
        QCOMPARE(m_rede->equips.At(0), e);
        QCOMPARE(e->GetDataText(), antes);
        // Unlike a failed reset or clock, a bad block marks the last operation as failed.
        QVERIFY(!e->lastOperationOk);
    }

    // A device whose stored data was damaged is never written; reading it mends it.
    void danificadoNaoEscrito()
    {
        const QString noAparelho = bloco(QStringLiteral("CC400_v3.eqp"),
                                         {{QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
                                           QStringLiteral("No aparelho")}});
        QVERIFY(conectar({simEquip(3, 1400, 3, noAparelho)}));
        m_rede->equips.Add(equip(QStringLiteral("CC400_v3.eqp"), 3));
        // Marks the project's device as damaged, with a reason and some hex data.
        m_rede->equips.At(0)->MarcarDanificado(QStringLiteral("Bloco de dados inválido (checksum)"),
                                               QStringLiteral("00FF"));
        const Execucao escrita = rodar(Operacoes{ESCREVER, RESETAR}, m_rede->equips);
        // The write is refused before it starts, with the model's own message.
        QCOMPARE(escrita.status, QStringList{Equipamento::MsgEscritaDanificado});
        QCOMPARE(escrita.cores.at(0), QColor(255, 0, 0));
        QVERIFY(!escrita.ok.at(0));

        const Execucao leitura = rodar(Operacoes{LER}, m_rede->equips);
        QVERIFY(leitura.ok.at(0));
        Equipamento *lido = m_rede->equips.At(0);
        QVERIFY(!lido->Danificado());
        QCOMPARE(valor(*lido, QStringLiteral("Geral"), QStringLiteral("Nome do controlador")),
                 QStringLiteral("No aparelho"));
        // Upper-cased because `dadosNoArquivo` upper-cases what it returns. The read left the
        // device's block as it was.
        QCOMPARE(dadosNoArquivo(3), noAparelho.toUpper());
    }
};

TAVIX_GUI_TEST_MAIN(TestOperacoes, "pt_BR")
#include "tst_operacoes.moc"
