// "Procurar equipamentos" through the main window with the simulator plug-in: rows as the search
// reports them, identification on the pool, colours and refusals, the import, and the dialog or
// the network going away while identifications are still running.
#include "RedeFixture.h"
#include "TestMain.h"
#include "app/PainelCabecalho.h"
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "devices/Equipamento.h"
#include "dialogs/BalaoAviso.h"
#include "dialogs/TJanelaBuscaEquips.h"
#include "dialogs/TJanelaOperacoes.h"
#include "dialogs/TJanelaReplicar.h"
#include "project/Projeto.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

using namespace AppFixture;
using namespace RedeFixture;

namespace
{
// The model's name as the chooser lists it, and as nome_equip reads after an import.
const QString FC10 = QStringLiteral("Controlador de Fancoil FC-10");

using Busca = std::function<void(TJanelaBuscaEquips *)>;

// QVERIFY inside the lambda only returns from the step, but the failure is still recorded when the
// dialog is not the search dialog.
Roteiro::Passo naBusca(Busca f)
{
    return [f](QWidget *w) {
        auto *janela = qobject_cast<TJanelaBuscaEquips *>(w);
        QVERIFY(janela);
        f(janela);
    };
}

// A linear scan by address text; null when no row carries that address.
QTreeWidgetItem *linha(TJanelaBuscaEquips *j, const QString &endereco)
{
    for (int i = 0; i < j->lvEquips()->topLevelItemCount(); ++i)
        if (j->lvEquips()->topLevelItem(i)->text(TJanelaBuscaEquips::ColEndereco) == endereco)
            return j->lvEquips()->topLevelItem(i);
    return nullptr;
}

// Waits for the read to end, keeps each row's status and clicks OK.
Roteiro::Passo operacoes(QStringList *status)
{
    return [status](QWidget *w) {
        auto *janela = qobject_cast<TJanelaOperacoes *>(w);
        QVERIFY(janela);
        // An enabled OK is taken as the end of the operations, with a 20 s bound.
        QTRY_VERIFY_WITH_TIMEOUT(janela->btOk()->isEnabled(), 20000);
        for (int i = 0; i < janela->linhas(); ++i)
            *status << janela->status(i)->text();
        janela->btOk()->click();
    };
}

// A row counts as identified once its ColId text is non-empty; an empty list counts as identified.
bool identificados(TJanelaBuscaEquips *j)
{
    for (int i = 0; i < j->lvEquips()->topLevelItemCount(); ++i)
        if (j->lvEquips()->topLevelItem(i)->text(TJanelaBuscaEquips::ColId).isEmpty()) return false;
    return true;
}

// The user clicks a row's check box.
void marcar(QTreeWidgetItem *item)
{
    // Sets the state the way a click would; the dialog may undo it, which marcado then shows.
    item->setCheckState(TJanelaBuscaEquips::ColNome, Qt::Checked);
}
bool marcado(QTreeWidgetItem *item)
{
    return item->checkState(TJanelaBuscaEquips::ColNome) == Qt::Checked;
}
} // namespace

class TstBusca : public QObject
{
    Q_OBJECT

    Pasta pasta;
    // Installed once in initTestCase and emptied before each test by init.
    Caixas caixas;
    // Path of the search fixture copied into the temporary program folder.
    QString simulacao;

    // Returned as a unique_ptr, so closeWhileIdentifying can destroy the window in the middle of a
    // test.
    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    // A connected network on the search fixture, with a device of its own at address 2; the
    // network's node is focused and the project unmodified.
    QModelIndex preparar(TMainForm &j, int latencia = 0, int busca = 5)
    {
        const QModelIndex rede = adicionarRede(j, QStringLiteral("R"));
        if (!rede.isValid()) return {};
        // The device of its own at address 2 is what makes the found row 2 a repeat.
        adicionarEquip(j, FC10, 2);
        Rede *r = j.GetRede(rede);
        // latencia_ms and busca_ms come from the arguments. The values 400, and 300 with 1, keep
        // identifications pending while a test inspects the dialog.
        r->configs.setBytes(QStringLiteral("arquivo=%1\nlatencia_ms=%2\ntimeout_ms=50\nbusca_ms=%3\n")
                                .arg(simulacao, QString::number(latencia), QString::number(busca))
                                .toUtf8());
        // Applied to the existing handle before connecting, so the connection uses the fixture
        // file.
        r->comm->setConfigs(r->configs);
        j.vtRedes()->setCurrentIndex(rede);
        // The click toggles the connection; the network is disconnected here, so it connects.
        // disconnected() clicks again to disconnect.
        j.miConectarClick();
        // The error texts are logged so a failed connection can be diagnosed.
        if (!r->comm->isConnected()) {
            qWarning() << caixas.textos(Mensagens::Tipo::Erro);
            return {};
        }
        // Adding the network and the device marked the project modified. Clearing it lets the
        // tests read "Redes" against "Redes*" afterwards.
        j.SetProjetoModificado(false);
        return rede;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends QStandardPaths locations to test-specific folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta.preparar({}));
        simulacao = pasta.caminho(QStringLiteral("busca.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/busca.xml"), simulacao));
        // The copy may keep read-only permissions from the source tree; the owner gets read and
        // write.
        QFile::setPermissions(simulacao, QFile::ReadOwner | QFile::WriteOwner);
        caixas.instalar();
    }
    void init() { caixas.limpar(); }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    // New, repeated, unidentified, silent and template-less devices; a repeat gives no row.
    void search()
    {
        auto j = janela();
        const QModelIndex rede = preparar(*j);
        QVERIFY(rede.isValid());
        Roteiro r;
        r << naBusca([this](TJanelaBuscaEquips *b) {
            QCOMPARE(b->titulo(), QStringLiteral("Procura de equipamentos na rede"));
            // Both conditions are required: rows can appear before their identification arrives.
            QTRY_VERIFY_WITH_TIMEOUT(!b->procurando() && identificados(b), 20000);
            QVERIFY(b->btImportar()->isEnabled());
            QVERIFY(b->btSelTudo()->isEnabled());
            QVERIFY(!b->btParar()->isEnabled());
            QVERIFY(b->aniBusca()->isHidden());
            QVERIFY(b->lbProcurando()->isHidden());
            // The simulator reports address 1 twice; the silent device 4 never answers the search.
            QCOMPARE(b->encontrados(), (QList<int32_t>{1, 2, 3, 5, 6}));
            QCOMPARE(b->lvEquips()->topLevelItemCount(), 5);

            struct Esperado {
                const char *end, *nome, *firmware, *local, *letra;
                QColor cor;
            };
            // The default text colour, expected on the rows that can be imported.
            const QColor padrao = b->lvEquips()->palette().color(QPalette::Text);
            const Esperado esperados[] = {
                {"1", "FC-10 Sala 1", "2.04", "Sala 1", "n", padrao},
                {"2", "FC-10 Sala 2", "2.04", "Sala 2", "r", QColor(255, 128, 64)},
                {"3", "Timeout lendo informações", "-", "-", "i", QColor(255, 0, 0)},
                {"5", "Outro", "1.0", "Sala 5", "t", QColor(128, 0, 128)},
                {"6", "FC-10 Sala 6", "2.05", "Sala 6", "n", padrao},
            };
            for (const Esperado &e : esperados) {
                QTreeWidgetItem *item = linha(b, QString::fromLatin1(e.end));
                QVERIFY2(item, e.end);
                QCOMPARE(item->text(TJanelaBuscaEquips::ColNome), QString::fromUtf8(e.nome));
                QCOMPARE(item->text(TJanelaBuscaEquips::ColFirmware), QString::fromLatin1(e.firmware));
                QCOMPARE(item->text(TJanelaBuscaEquips::ColLocal), QString::fromLatin1(e.local));
                QCOMPARE(item->text(TJanelaBuscaEquips::ColStatus), QString::fromLatin1(e.letra));
                QCOMPARE(item->foreground(0).color(), e.cor);
            }

            // Refused rows stay unchecked and say why.
            const std::pair<const char *, const char *> recusas[] = {
                {"2", "Equipamento já existe na rede!"},
                {"3", "Equipamento sem informações!"},
                {"5", "Equipamento sem arquivo de template válido!"},
            };
            // Each refused check is undone at once, and the balloon shows the reason for 5000 ms.
            for (const auto &[end, texto] : recusas) {
                QTreeWidgetItem *item = linha(b, QString::fromLatin1(end));
                marcar(item);
                QVERIFY(!marcado(item));
                QVERIFY(b->bhAviso()->isVisible());
                QCOMPARE(b->bhAviso()->texto(), QString::fromUtf8(texto));
                QCOMPARE(b->bhAviso()->duracao(), 5000);
            }

            // "Importar" with nothing checked keeps the dialog.
            b->btImportar()->click();
            // With nothing checked, the error box is the only effect and the dialog stays open.
            QVERIFY(b->isVisible());
            QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList{"Selecione ao menos um equipamento!"});

            // Select-all checks only the importable rows, here addresses 1 and 6.
            b->btSelTudo()->click();
            QStringList marcados;
            for (int i = 0; i < b->lvEquips()->topLevelItemCount(); ++i)
                if (marcado(b->lvEquips()->topLevelItem(i)))
                    marcados << b->lvEquips()->topLevelItem(i)->text(TJanelaBuscaEquips::ColEndereco);
            QCOMPARE(marcados, (QStringList{"1", "6"}));
            b->btCancelar()->click();
        });
        // The trigger opens the modal search dialog; the queued step runs inside its event loop.
        j->menuRede().miProcurar->trigger();
        QVERIFY(r.terminou());
        // Cancelled: nothing imported, the project as it was.
        QCOMPARE(j->GetRede(rede)->equips.Count(), 1u);
        // The header without "*" shows the project unmodified.
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
    }

    // Two devices imported, the second's read fails: only the first joins the network, after its
    // own device, with the found location and the address text of the interface.
    void import()
    {
        auto j = janela();
        const QModelIndex rede = preparar(*j);
        QVERIFY(rede.isValid());
        QStringList status;
        Roteiro r;
        r << naBusca([](TJanelaBuscaEquips *b) {
            QTRY_VERIFY_WITH_TIMEOUT(!b->procurando() && identificados(b), 20000);
            b->btSelTudo()->click();
            b->btImportar()->click();
        }) << operacoes(&status);
        j->menuRede().miProcurar->trigger();
        QVERIFY(r.terminou());
        // One status row per checked device, in import order.
        QCOMPARE(status.size(), 2);
        QCOMPARE(status[0], QStringLiteral("Concluído"));
        QVERIFY(status[1] != QStringLiteral("Concluído"));
        Rede *rd = j->GetRede(rede);
        QCOMPARE(rd->equips.Count(), 2u);
        // Index 1: the imported device comes after the device the network already had.
        const Equipamento *e = rd->equips.At(1);
        QCOMPARE(e->end, 1);
        QVERIFY(e->hasAddress);
        QCOMPARE(e->end_string, QStringLiteral("1"));
        QCOMPARE(e->local, QStringLiteral("Sala 1"));
        QCOMPARE(e->nome_equip, FC10);
        // Freshly read values leave the imported device unmodified, while the project becomes
        // modified.
        QVERIFY(!e->modified);
        QCOMPARE(j->modelo()->rowCount(rede), 2);
        QVERIFY(j->vtRedes()->isExpanded(rede));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
    }

    // The demonstration network as a new user meets it: search, import what can be imported,
    // replicate one device into addressed copies, write the network, save the project.
    void demonstration()
    {
        auto j = janela();
        // This network keeps the plug-in's default settings, not busca.xml.
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("Demonstração"));
        QVERIFY(rede.isValid());
        j->miConectarClick();
        QVERIFY(j->GetRede(rede)->comm->isConnected());
        QStringList lidos;
        Roteiro r;
        r << naBusca([](TJanelaBuscaEquips *b) {
            QTRY_VERIFY_WITH_TIMEOUT(!b->procurando() && identificados(b), 20000);
            b->btSelTudo()->click();
            b->btImportar()->click();
        }) << operacoes(&lidos);
        j->menuRede().miProcurar->trigger();
        QVERIFY(r.terminou());
        // The device without identification stays out; the silent one never showed.
        QCOMPARE(lidos, QStringList(4, QStringLiteral("Concluído")));
        Rede *rd = j->GetRede(rede);
        QCOMPARE(rd->equips.Count(), 4u);

        // Two copies of the first device at 7 and 8.
        j->vtRedes()->setCurrentIndex(j->modelo()->index(0, 0, rede));
        Roteiro rr;
        rr << [](QWidget *w) {
            auto *janela = qobject_cast<TJanelaReplicar *>(w);
            QVERIFY(janela);
            // Two copies with addresses checked: the address dialog opens once, with 7, and the
            // second copy gets 8.
            janela->seQuantidade()->setValue(2);
            janela->cbEnd()->setChecked(true);
            janela->btOk()->click();
        } << endereco(7);
        j->menuEquip().miReplicarEquip->trigger();
        QVERIFY(rr.terminou());
        QCOMPARE(rd->equips.Count(), 6u);
        // Index 5 is the second copy; indexes 4 and 5 follow the four imported devices.
        QCOMPARE(rd->equips.At(5)->end_string, QStringLiteral("8"));

        // Writing: the devices present answer; nothing answers at the copies' addresses yet.
        QStringList escritos;
        j->vtRedes()->setCurrentIndex(rede);
        Roteiro rw;
        rw << operacoes(&escritos);
        j->menuRede().miEscreverRede->trigger();
        QVERIFY(rw.terminou());
        // Six rows, but only the first four are expected to complete; the copies have no simulated
        // device behind them.
        QCOMPARE(escritos.size(), 6);
        QCOMPARE(escritos.mid(0, 4), QStringList(4, QStringLiteral("Concluído")));

        const QString arquivo = pasta.caminho(QStringLiteral("demonstracao.pjc"));
        // The save dialog's answer is this path.
        caixas.arquivo(arquivo);
        j->btSalvar()->click();
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        QFile salvo(arquivo);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        // One equip element per device in the saved project.
        QCOMPARE(salvo.readAll().count("<equip "), 6);
    }

    // A row whose identification has not arrived cannot be checked.
    void checkBeforeIdentified()
    {
        auto j = janela();
        // A 400 ms latency keeps identification behind the arrival of the rows.
        QVERIFY(preparar(*j, 400).isValid());
        Roteiro r;
        r << naBusca([](TJanelaBuscaEquips *b) {
            QTRY_VERIFY_WITH_TIMEOUT(b->lvEquips()->topLevelItemCount() > 0, 20000);
            QTreeWidgetItem *item = b->lvEquips()->topLevelItem(0);
            QVERIFY(item->text(TJanelaBuscaEquips::ColId).isEmpty());
            marcar(item);
            QVERIFY(!marcado(item));
            QCOMPARE(b->bhAviso()->texto(), QStringLiteral("Identificação ainda não recebida"));
            // Parar ends the search at once, and import becomes available.
            b->btParar()->click();
            QVERIFY(!b->procurando());
            QVERIFY(b->btImportar()->isEnabled());
            b->reject();
        });
        j->menuRede().miProcurar->trigger();
        QVERIFY(r.terminou());
    }

    // Closing the dialog while identifications run: the workers finish without touching it, and
    // disconnecting the network waits for them.
    void closeWhileIdentifying_data()
    {
        // Names what happens after the dialog closes: disconnect, remove the network, or destroy
        // the window.
        QTest::addColumn<QString>("depois");
        QTest::newRow("disconnect") << "desconectar";
        QTest::newRow("removeNetwork") << "remover";
        QTest::newRow("closeWindow") << "fechar";
    }
    void closeWhileIdentifying()
    {
        QFETCH(QString, depois);
        auto j = janela();
        // A latency of 300 keeps identifications running once at least three rows have appeared.
        const QModelIndex rede = preparar(*j, 300, 1);
        QVERIFY(rede.isValid());
        CommHandle *comm = j->GetRede(rede)->comm.get();
        // The QPointer turns null when the dialog is deleted, which the check after the step
        // relies on.
        QPointer<TJanelaBuscaEquips> aberta;
        Roteiro r;
        r << naBusca([&](TJanelaBuscaEquips *b) {
            aberta = b;
            QTRY_VERIFY_WITH_TIMEOUT(b->lvEquips()->topLevelItemCount() >= 3, 20000);
            // Proves identifications were still running when the dialog closed.
            QVERIFY(comm->identificacao().pendentes() > 0);
            b->reject();
        });
        j->menuRede().miProcurar->trigger();
        QVERIFY(r.terminou());
        QVERIFY(!aberta); // destroyed with identifications still running
        if (depois == QLatin1String("desconectar")) {
            j->vtRedes()->setCurrentIndex(rede);
            // Toggles to disconnected; zero pending right after the call shows that disconnecting
            // waited for the workers.
            j->miConectarClick();
            QCOMPARE(comm->identificacao().pendentes(), 0);
            QVERIFY(!comm->isConnected());
        } else if (depois == QLatin1String("remover")) {
            // Answers Yes to the removal's confirmation.
            caixas.sim();
            j->vtRedes()->setCurrentIndex(rede);
            j->btDelRedeEquipClick();
            QCOMPARE(j->modelo()->rowCount(), 0);
        } else {
            j.reset();
        }
        // Results still queued find nobody.
        QTest::qWait(100);
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
    }

    void disconnected()
    {
        auto j = janela();
        const QModelIndex rede = preparar(*j);
        QVERIFY(rede.isValid());
        // A second click disconnects the network that preparar connected.
        j->miConectarClick();
        QVERIFY(!j->GetRede(rede)->comm->isConnected());
        // The search is refused with an error box and no dialog opens, so no Roteiro is needed.
        j->menuRede().miProcurar->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList{"A rede não está conectada!"});
    }
};

TAVIX_GUI_TEST_MAIN(TstBusca, "pt_BR")
#include "tst_busca.moc"
