// The operation runner in its dialog, end to end through the simulator plug-in.
#include "TestMain.h"

#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/OperacoesThread.h"
#include "comm/PluginPackage.h"
#include "common/Folders.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/Variavel.h"
#include "project/Rede.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

namespace
{
using Cor = OperacoesView::Cor;

// What a run showed.
struct Execucao {
    std::vector<bool> ok;
    QStringList status;
    QList<QColor> cores;
    QList<QList<int>> progresso; // every value each row's bar took
    bool fechouDurante = false; // Esc or a close request ended the dialog while it ran
    int tentativas = 0;        // how often that was tried
};

QString valor(const Equipamento &e, const QString &grupo, const QString &var)
{
    for (const auto &g : e.groups)
        if (g->descricao == grupo)
            for (const auto &v : g->vars)
                if (v->GetDescricao() == var) return v->GetValueAsString();
    return QStringLiteral("<ausente>");
}

void mudar(Equipamento &e, const QString &grupo, const QString &var, const QString &texto)
{
    for (const auto &g : e.groups)
        if (g->descricao == grupo)
            for (const auto &v : g->vars)
                if (v->GetDescricao() == var) {
                    v->SetValueAsString(texto);
                    return;
                }
    QFAIL(qPrintable(QStringLiteral("variável ausente: ") + var));
}
} // namespace

class TestOperacoes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    std::shared_ptr<PluginPackage> m_pacote;
    std::unique_ptr<Rede> m_rede;
    int m_simulacoes = 0;
    QString m_simulacao;

    // A device of the project, from a template, at an address.
    std::unique_ptr<Equipamento> equip(const QString &modelo, int end)
    {
        auto e = std::make_unique<Equipamento>();
        if (!e->LoadTemplate(modelo, true)) qWarning() << e->LoadError();
        e->SetAddress(end);
        e->end_string = QString::number(end);
        return e;
    }

    // The block of a template's defaults with some values changed, as hexadecimal text.
    QString bloco(const QString &modelo, const QList<std::array<QString, 3>> &valores = {})
    {
        auto e = equip(modelo, 1);
        for (const auto &[g, v, t] : valores)
            mudar(*e, g, v, t);
        return e->GetDataText();
    }

    // A connected network on a new simulation file of `equips` elements.
    bool conectar(const QStringList &equips, uint32_t bloco = 256, uint32_t latencia = 0)
    {
        if (m_rede) m_rede.reset();
        m_simulacao = m_pasta.filePath(QStringLiteral("sim%1.xml").arg(++m_simulacoes));
        QFile f(m_simulacao);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("<?xml version=\"1.0\"?>\n<simulador>\n");
        for (const QString &e : equips)
            f.write(e.toUtf8() + '\n');
        f.write("</simulador>\n");
        f.close();
        m_rede = std::make_unique<Rede>();
        m_rede->comm = m_pacote->createInterface();
        m_rede->configs =
            InterfaceConfigs(QStringLiteral("arquivo=%1\nbloco=%2\nlatencia_ms=%3\ntimeout_ms=10\n")
                                 .arg(m_simulacao, QString::number(bloco), QString::number(latencia))
                                 .toUtf8());
        m_rede->comm->setConfigs(m_rede->configs);
        if (!m_rede->comm->connect()) {
            qWarning() << m_rede->comm->errorText();
            return false;
        }
        return true;
    }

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
        m_rede->comm->disconnect();
        QFile f(m_simulacao);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QXmlStreamReader xml(&f);
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("simulador")) continue;
            if (xml.attributes().value(QLatin1String("end")).toInt() == end)
                return xml.attributes().value(QLatin1String("dados")).toString().remove(u' ').toUpper();
            xml.skipCurrentElement();
        }
        return {};
    }

    // Runs in the real dialog; `durante` is called while it is open, then OK is clicked once enabled.
    Execucao rodar(const Operacoes &ops, ListaEquips &lista,
                   const std::function<void(TJanelaOperacoes &)> &durante = {})
    {
        Execucao r;
        TJanelaOperacoes janela(nullptr, lista);
        r.progresso.resize(janela.linhas());
        for (int i = 0; i < janela.linhas(); ++i)
            connect(janela.progresso(i), &QProgressBar::valueChanged, &janela,
                    [&r, i](int v) { r.progresso[i].append(v); });
        OperacoesThread thread(&janela, janela, ops, lista, *m_rede);
        QTimer relogio;
        relogio.setInterval(2);
        connect(&relogio, &QTimer::timeout, &janela, [&] {
            if (durante) durante(janela);
            if (!janela.btOk()->isEnabled()) {
                // Neither Esc nor a close request ends a running dialog.
                janela.reject();
                ++r.tentativas;
                if (!janela.isVisible() || janela.canClose()) r.fechouDurante = true;
            } else {
                janela.btOk()->click();
            }
        });
        relogio.start();
        thread.start();
        janela.exec();
        thread.wait();
        r.ok = thread.Sucesso();
        for (int i = 0; i < janela.linhas(); ++i) {
            r.status << janela.status(i)->text();
            r.cores << janela.status(i)->palette().color(QPalette::WindowText);
        }
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR");
        QVERIFY(!bin.isEmpty());
        QDir raiz(m_pasta.path());
        raiz.mkpath(QStringLiteral("Equipamentos"));
        for (const QString &t :
             QDir(bin + QStringLiteral("/Equipamentos")).entryList({QStringLiteral("*.eqp")}))
            QVERIFY(QFile::copy(bin + QStringLiteral("/Equipamentos/") + t,
                                raiz.filePath(QStringLiteral("Equipamentos/") + t)));
        for (const QString &t : {QStringLiteral("Bloco1000.eqp"), QStringLiteral("Bloco512.eqp")})
            QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("data/") + t),
                                raiz.filePath(QStringLiteral("Equipamentos/") + t)));
        Folders::setProgramDir(m_pasta.path());
        Folders::setDataDir(m_pasta.path());
        QVERIFY(ListaTemplatesGlobal::Instance()->Count() >= 5);
        m_pacote = PluginPackage::load(bin + QStringLiteral("/Interfaces/libsimulador.so"),
                                       QStringLiteral("libsimulador.so"));
        QVERIFY(m_pacote);
    }

    void cleanupTestCase()
    {
        m_rede.reset();
        m_pacote.reset();
    }

    // Read, edit, write with reset and clocks on a network of three devices.
    void lerEscreverRelogio()
    {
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
        for (uint32_t i = 0; i < 3; ++i)
            equips.At(i)->modified = true;
        const Equipamento *antes = equips.At(0);

        Execucao r = rodar(Operacoes{LER}, equips);
        QCOMPARE(r.ok, (std::vector<bool>{true, true, true}));
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        QCOMPARE(r.cores, QList<QColor>(3, QColor(0, 128, 0)));
        QVERIFY(!r.fechouDurante);
        QVERIFY(equips.At(0) != antes); // the read device took the project device's place
        QCOMPARE(valor(*equips.At(0), QStringLiteral("Identificação"), QStringLiteral("Nome do equipamento")),
                 QStringLiteral("Fan 1"));
        QCOMPARE(valor(*equips.At(1), QStringLiteral("Geral"), QStringLiteral("Nome do controlador")),
                 QStringLiteral("Aud"));
        QCOMPARE(equips.At(1)->local, QStringLiteral("Sala 2"));
        QCOMPARE(equips.At(1)->end_string, QStringLiteral("2"));
        for (uint32_t i = 0; i < 3; ++i)
            QVERIFY(!equips.At(i)->modified);

        // Clocks alone leave unwritten edits marked.
        mudar(*equips.At(1), QStringLiteral("Geral"), QStringLiteral("Nome do controlador"),
              QStringLiteral("Novo"));
        equips.At(1)->modified = true;
        r = rodar(Operacoes{AJUSTAR_RELOGIO}, equips);
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        QVERIFY(equips.At(1)->modified);

        r = rodar(Operacoes{ESCREVER, RESETAR}, equips);
        QCOMPARE(r.status, QStringList(3, QStringLiteral("Concluído")));
        QVERIFY(!equips.At(1)->modified);
        const QString esperado = equips.At(1)->GetDataText();
        QCOMPARE(dadosNoArquivo(2), esperado);
        equips.At(1)->modified = true;
    }
};

TAVIX_GUI_TEST_MAIN(TestOperacoes, "pt_BR")
#include "tst_operacoes.moc"
