// The network and device commands of the main window, end to end through the simulator's
// demonstration network, with the operations dialog driven as a user would.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "app/PainelCabecalho.h"
#include "app/RedesView.h"
#include "comm/CommHandle.h"
#include "common/PlatformDateTime.h"
#include "common/Regional.h"
#include "devices/Equipamento.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaDataHora.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/Variavel.h"
#include "project/Rede.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QXmlStreamReader>

using namespace AppFixture;

namespace
{
const QString FC10 = QStringLiteral("Controlador de Fancoil FC-10");
const QString CC400 = QStringLiteral("Controlador de Climatização CC-400");

// Waits for the run to end, keeps each row's status and clicks OK.
Roteiro::Passo operacoes(QStringList *status)
{
    // Each 5 ms the timer checks whether OK is enabled; only then does it copy every row's status
    // into the caller's list, replacing earlier contents, and click OK. The timer is parented to
    // the dialog, so it goes away with the dialog.
    return [status](QWidget *w) {
        auto *janela = qobject_cast<TJanelaOperacoes *>(w);
        QVERIFY(janela);
        auto *espera = new QTimer(janela);
        QObject::connect(espera, &QTimer::timeout, janela, [janela, status, espera] {
            if (!janela->btOk()->isEnabled()) return;
            espera->stop();
            status->clear();
            for (int i = 0; i < janela->linhas(); ++i)
                *status << janela->status(i)->text();
            janela->btOk()->click();
        });
        espera->start(5);
    };
}

// Returns the displayed text of variable var in group grupo, for comparing device values with
// expected strings.
QString texto(const Equipamento *e, int grupo, int var)
{
    return e->GetGroup(uint32_t(grupo)).vars.at(size_t(var))->GetValueAsString();
}
} // namespace

// Every test builds its own window, network and devices through the same dialogs a user sees,
// answering them with Roteiro steps. Message boxes are answered and recorded by caixas. init
// restores the simulation file, so one test's writes never reach the next.
class TestComandos : public QObject
{
    Q_OBJECT
    Pasta pasta;
    Caixas caixas;
    // The simulation file as it was before any test, written back by init because writes and
    // refused-connection cases change it.
    QByteArray simulacaoOriginal;

    QString simulacao() const { return pasta.caminho(QStringLiteral("Interfaces/simulador.xml")); }

    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    QModelIndex adicionarRede(TMainForm &j)
    {
        // The script's single step answers the add-network dialog: Simulador as interface and
        // "Demo" as the description.
        Roteiro r;
        r << [](QWidget *w) {
            auto *janela = qobject_cast<TJanelaAddEditRede *>(w);
            QVERIFY(janela);
            janela->cbInterface()->setCurrentIndex(
                janela->cbInterface()->findText(QStringLiteral("Simulador")));
            janela->edDesc()->setText(QStringLiteral("Demo"));
            janela->btOk()->click();
        };
        j.btAddRede()->click();
        // An empty index when the dialog was not answered, so later steps fail on it instead of
        // acting on another node.
        if (!r.terminou()) return {};
        // The new network is taken as the model's last top-level row.
        return j.modelo()->index(j.modelo()->rowCount() - 1, 0);
    }

    QModelIndex adicionarEquip(TMainForm &j, const QString &modelo, const QString &firmware, int end)
    {
        Roteiro r;
        // Two dialogs in order: the template chooser, where the row matching the model in column 0
        // and the firmware in column 1 is selected (the last match if several), then the address
        // dialog with its "endereco" spin box.
        r << [modelo, firmware](QWidget *w) {
            auto *janela = qobject_cast<TJanelaEscolhaEquips *>(w);
            QVERIFY(janela);
            for (QTreeWidgetItem *item : janela->lboxEquips()->findItems(modelo, Qt::MatchExactly, 0))
                if (item->text(1) == firmware) janela->lboxEquips()->setCurrentItem(item);
            janela->btOk()->click();
        } << [end](QWidget *w) {
            w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(end);
            qobject_cast<QDialog *>(w)->accept();
        };
        j.btAddEquip()->click();
        if (!r.terminou()) return {};
        // After the add the new device's node has the focus, so the focused index is returned.
        return j.focado();
    }

    // The block the simulation file holds for an address.
    QString dadosNoArquivo(int end)
    {
        QFile f(simulacao());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QXmlStreamReader xml(&f);
        // The root "simulador" element is entered rather than skipped, so its children are
        // visited; any other element not matching the address is skipped whole. A missing file or
        // address gives an empty string.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("simulador")) continue;
            if (xml.attributes().value(QLatin1String("end")).toInt() == end)
                return xml.attributes().value(QLatin1String("dados")).toString().remove(u' ').toUpper();
            xml.skipCurrentElement();
        }
        return {};
    }

    void selecionar(TMainForm &j, const QModelIndex &node) { j.vtRedes()->setCurrentIndex(node); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta.preparar({}));
        QFile f(simulacao());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Read once, before any test writes to the file.
        simulacaoOriginal = f.readAll();
        // Installs the responder that answers message boxes for the whole run; cleanupTestCase
        // removes it.
        caixas.instalar();
    }
    void init()
    {
        // Clears the recorded requests and the queued answers of the previous test.
        caixas.limpar();
        QFile f(simulacao());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(simulacaoOriginal);
    }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    // Connect, read every device, edit one, write the modified ones, set the clocks: the
    // simulation file holds what was written.
    void demonstracao()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        // The three devices sit at addresses 1, 3 and 4; the one at 4 is added from the version 3
        // template.
        const QModelIndex e1 = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        adicionarEquip(*j, CC400, QStringLiteral("3.10"), 3);
        adicionarEquip(*j, CC400, QStringLiteral("3.10"), 4); // the device runs data version 4
        Rede *r = j->GetRede(rede);
        QCOMPARE(r->equips.Count(), 3u);
        selecionar(*j, rede);
        j->menuRede().miConectar->trigger();
        // miConectar toggles: on a disconnected network it connects, on a connected one it
        // disconnects.
        QVERIFY(r->comm->isConnected());
        // Cleared so that the read's effect on the panel title ("Redes*") can be seen below.
        j->SetProjetoModificado(false);

        // Devices added by hand carry no unwritten edits: no question.
        QStringList status;
        {
            Roteiro rot;
            rot << operacoes(&status);
            j->menuRede().miLerRede->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(status, QStringList(3, QStringLiteral("Concluído")));
        QVERIFY(caixas.pedidos.isEmpty());
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        QCOMPARE(texto(r->equips.At(0), 0, 0), QStringLiteral("FC-10 Sala 1"));
        QCOMPARE(r->equips.At(0)->local, QStringLiteral("Sala de reuniões"));
        // The device at address 4 reports data version 4, which replaces the template's version on
        // reading.
        QCOMPARE(r->equips.At(2)->v_dados, 4u);
        QCOMPARE(e1.siblingAtColumn(RedesModel::ColLocal).data().toString(),
                 QStringLiteral("Sala de reuniões"));

        // An edit, then only the modified device is written (and reset).
        selecionar(*j, e1);
        Equipamento *fc = r->equips.At(0);
        fc->GetGroup(0).vars.at(0)->SetValueAsString(QStringLiteral("Editado"));
        // Setting the flag alone does not show it; equipModificado makes the tree draw the node in
        // bold.
        fc->modified = true;
        j->equipModificado(fc);
        QVERIFY(e1.data(Qt::FontRole).value<QFont>().bold());
        selecionar(*j, rede);
        int linhas = -1;
        {
            Roteiro rot;
            // Records the row count before handing the same dialog to the usual step, proving only
            // the modified device was listed.
            rot << [&](QWidget *w) {
                linhas = qobject_cast<TJanelaOperacoes *>(w)->linhas();
                operacoes (&status)(w);
            };
            j->menuRede().miEscreverModificadosRede->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(linhas, 1);
        QCOMPARE(status, QStringList{QStringLiteral("Concluído")});
        QVERIFY(!fc->modified);
        QVERIFY(!e1.data(Qt::FontRole).value<QFont>().bold());

        // Clocks, after the question.
        caixas.sim();
        {
            Roteiro rot;
            rot << operacoes(&status);
            j->menuRede().miRelogioRede->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(status, QStringList(3, QStringLiteral("Concluído")));
        QCOMPARE(caixas.textos(Mensagens::Tipo::Confirmacao),
                 QStringList{
                     QStringLiteral("Os relógios de todos os equipamentos da rede serão ajustados conforme o "
                                    "relógio deste computador. Prosseguir?")});

        // Captured before disconnecting; the simulation file's block for address 1 must then equal
        // it.
        const QString escrito = fc->GetDataText();
        j->menuRede().miConectar->trigger();
        QVERIFY(!r->comm->isConnected());
        QCOMPARE(dadosNoArquivo(1), escrito);
        // Left unmodified so the window can be destroyed at the end of the test without a pending
        // save.
        j->SetProjetoModificado(false);
    }

    // Commands that talk to devices say so on a network that is not connected, and change nothing.
    void desconectada_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("noEquip");
        // The four network-level commands run with the network node selected, the three
        // device-level ones with the device selected.
        for (const char *a : {"miLerRede", "miEscreverRede", "miEscreverModificadosRede", "miRelogioRede"})
            QTest::newRow(a) << QString::fromLatin1(a) << false;
        for (const char *a : {"miLerEquip", "miEscreverEquip", "miRelogioEquip"})
            QTest::newRow(a) << QString::fromLatin1(a) << true;
    }
    void desconectada()
    {
        QFETCH(QString, acao);
        QFETCH(bool, noEquip);
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        const QModelIndex e = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        // Marked modified so that "write modified" has a device to act on and an unwanted reset of
        // the flag would show.
        j->modelo()->equipDe(e)->modified = true;
        j->SetProjetoModificado(false);
        selecionar(*j, noEquip ? e : rede);
        caixas.limpar();
        // The action is taken from the focused node's popup menu by its object name; it must be
        // enabled while disconnected, so the refusal comes from the command itself.
        QMenu *menu = j->vtRedesGetPopupMenu(j->focado());
        auto *item = menu->findChild<QAction *>(acao);
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 QStringList{QStringLiteral("A rede não está conectada!")});
        // Still "Redes" without the asterisk: the refused command left the project unmodified.
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        QVERIFY(j->modelo()->equipDe(e)->modified);
    }

    // No device in bold: a message and no dialog. The clock question answered No: no dialog.
    void nadaAFazer()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        selecionar(*j, rede);
        j->menuRede().miConectar->trigger();
        caixas.limpar();
        // Connected, but no device was edited, so only the error message appears.
        j->menuRede().miEscreverModificadosRede->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 QStringList{QStringLiteral("Não há equipamentos modificados.")});
        caixas.limpar();
        // No to the clock confirmation: exactly one request and no operations dialog, since no
        // Roteiro step would answer one.
        caixas.nao();
        j->menuRede().miRelogioRede->trigger();
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::Confirmacao);
        // Disconnects, as miConectar toggles.
        j->menuRede().miConectar->trigger();
    }

    // A read that would replace unwritten edits asks first; No (the default) reads nothing.
    void perguntaAntesDeLer()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        const QModelIndex e = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 2);
        selecionar(*j, rede);
        j->menuRede().miConectar->trigger();
        selecionar(*j, e);
        Equipamento *equip = j->modelo()->equipDe(e);
        equip->GetGroup(0).vars.at(0)->SetValueAsString(QStringLiteral("Meu"));
        equip->modified = true;
        j->SetProjetoModificado(false);
        caixas.limpar();
        j->menuEquip().miLerEquip->trigger();
        // One question only; it is answered by the responder's default, which here is No, as
        // padraoNao confirms.
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(
            caixas.pedidos[0].texto,
            QStringLiteral(
                "1 equipamento(s) têm alterações não escritas, que a leitura vai substituir. Continuar?"));
        QVERIFY(caixas.pedidos[0].padraoNao);
        // Same object, same value and an unmodified project: declining changed nothing.
        QCOMPARE(j->modelo()->equipDe(e), equip);
        QCOMPARE(texto(equip, 0, 0), QStringLiteral("Meu"));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));

        caixas.sim();
        QStringList status;
        {
            Roteiro rot;
            rot << operacoes(&status);
            j->menuEquip().miLerEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(status, QStringList{QStringLiteral("Concluído")});
        // Fetched again because the read may replace the project's device object; the pointer
        // taken before is not used.
        Equipamento *lido = j->modelo()->equipDe(e);
        QCOMPARE(texto(lido, 0, 0), QStringLiteral("FC-10 Recepção"));
        QVERIFY(!lido->modified);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        // The pages show the device that was read.
        QCOMPARE(j->paginas()->equipamento(), lido);
        j->menuRede().miConectar->trigger();
        j->SetProjetoModificado(false);
    }

    // The single device's clock: its date and time shown, then set; a failed read says so.
    void relogioEquip()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        const QModelIndex e = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        // A second device at address 7, whose clock read fails below with an error instead of the
        // dialog.
        const QModelIndex mudo = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 7);
        selecionar(*j, rede);
        j->menuRede().miConectar->trigger();
        selecionar(*j, e);
        caixas.limpar();
        QString data;
        QString hora;
        {
            Roteiro rot;
            rot << [&](QWidget *w) {
                auto *janela = qobject_cast<TJanelaDataHora *>(w);
                QVERIFY(janela);
                QCOMPARE(janela->titulo(), QStringLiteral("Ajuste de relógio"));
                data = janela->lbData()->text();
                hora = janela->lbHora()->text();
                janela->btAjustar()->click();
            };
            j->menuEquip().miRelogioEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(data, Regional::formatDate(QDate::currentDate(), true));
        // The time label holds eight characters, as in hh:mm:ss, e.g. "14:05:09".
        QCOMPARE(hora.size(), 8);
        QCOMPARE(caixas.textos(Mensagens::Tipo::Informacao),
                 QStringList{QStringLiteral("Data/hora ajustadas com sucesso!")});

        // Cancelled: nothing set, nothing said.
        caixas.limpar();
        {
            Roteiro rot;
            // Cancel: no information or error message may follow.
            rot << [](QWidget *w) { qobject_cast<TJanelaDataHora *>(w)->btCancelar()->click(); };
            j->menuEquip().miRelogioEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QVERIFY(caixas.pedidos.isEmpty());

        // No Roteiro here: the failed read shows only an error box, no date/time dialog.
        selecionar(*j, mudo);
        j->menuEquip().miRelogioEquip->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 QStringList{QStringLiteral("Erro lendo data/hora do equipamento!")});
        selecionar(*j, rede);
        j->menuRede().miConectar->trigger();
        j->SetProjetoModificado(false);
    }

    // "Configurar endereço" needs no connection and may repeat another device's address.
    void configurarEndereco()
    {
        auto j = janela();
        adicionarRede(*j);
        adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        const QModelIndex e = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 2);
        // Cleared so the rejected dialog's lack of effect shows in the panel title.
        j->SetProjetoModificado(false);
        {
            Roteiro rot;
            // The network was never connected; the command still opens its dialog.
            rot << [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
            j->menuEquip().miEndEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        {
            Roteiro rot;
            rot << [](QWidget *w) {
                // The address dialog comes from the simulator interface and is named
                // "SimuladorEndereco".
                QCOMPARE(w->objectName(), QStringLiteral("SimuladorEndereco"));
                // Address 1 already belongs to the first device; it is accepted with no message.
                w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(1);
                qobject_cast<QDialog *>(w)->accept();
            };
            j->menuEquip().miEndEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(j->modelo()->equipDe(e)->end, 1);
        QCOMPARE(e.siblingAtColumn(RedesModel::ColEndereco).data().toString(), QStringLiteral("1"));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        QVERIFY(caixas.pedidos.isEmpty());
        j->SetProjetoModificado(false);
    }

    // A refused connection shows its reason on the second line, empty when the plug-in gave none.
    void conexaoRecusada()
    {
        QFile f(simulacao());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A simulation that refuses connections but gives no reason: the message's second line
        // stays empty.
        f.write("<?xml version=\"1.0\"?>\n<simulador recusa_conexao=\"1\"/>\n");
        f.close();
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        selecionar(*j, rede);
        caixas.limpar();
        j->menuRede().miConectar->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 QStringList{QStringLiteral("Não foi possível conectar com a rede\n")});
        // With the file gone the connection fails again, now with a reason after the line break.
        QFile::remove(simulacao());
        caixas.limpar();
        j->menuRede().miConectar->trigger();
        const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
        QCOMPARE(erros.size(), 1);
        QVERIFY(erros[0].startsWith(QStringLiteral("Não foi possível conectar com a rede\n")));
        QVERIFY(erros[0].size() > QStringLiteral("Não foi possível conectar com a rede\n").size());
        // The failed attempt leaves the network shown as disconnected.
        QVERIFY(!rede.data(RedesModel::ConectadoRole).toBool());
    }
};

// Runs under the pt_BR locale, which the Portuguese messages compared above rely on.
TAVIX_GUI_TEST_MAIN(TestComandos, "pt_BR")
#include "tst_comandos.moc"
