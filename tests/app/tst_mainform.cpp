// The main window on real widgets: start-up, the tree, adding and removing, menus, drag and
// drop, closing and shutdown, with the simulator plug-in in a temporary program folder.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "app/PainelCabecalho.h"
#include "app/RedesView.h"
#include "app/SingleInstance.h"
#include "app/TavixApplication.h"
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "common/Guard.h"
#include "common/Notifier.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QTreeWidget>

using namespace AppFixture;

namespace
{
const QString FC10 = QStringLiteral("Controlador de Fancoil FC-10");
const QString CC400v3 = QStringLiteral("Controlador de Climatização CC-400");

// Builds a step for the template chooser. It selects the first row whose column 0 equals the name
// exactly and, when a firmware is given, whose column 1 also matches, then presses OK. With no
// matching row the current item is left as it was, so OK then acts on whatever was already
// selected.
Roteiro::Passo escolherModelo(const QString &nome, const QString &firmware = {})
{
    return [nome, firmware](QWidget *w) {
        auto *janela = qobject_cast<TJanelaEscolhaEquips *>(w);
        QVERIFY(janela);
        const auto itens = janela->lboxEquips()->findItems(nome, Qt::MatchExactly, 0);
        for (QTreeWidgetItem *item : itens)
            if (firmware.isEmpty() || item->text(1) == firmware) {
                janela->lboxEquips()->setCurrentItem(item);
                break;
            }
        janela->btOk()->click();
    };
}

// Builds a step that rejects whatever dialog it is handed. It is used alike for the chooser, the
// address dialog, the network dialog and the configuration dialog.
Roteiro::Passo cancelar()
{
    return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
}

// Builds a step for the simulator's address dialog. The object name is checked first, so a step
// that meets a different dialog fails there rather than acting on the wrong window. It then sets
// the "endereco" spin box and accepts.
Roteiro::Passo endereco(int valor)
{
    return [valor](QWidget *w) {
        QCOMPARE(w->objectName(), QStringLiteral("SimuladorEndereco"));
        w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(valor);
        qobject_cast<QDialog *>(w)->accept();
    };
}

// Builds a step for the network dialog that picks the interface by its visible text and fills the
// description. If "Simulador" were not listed, findText would give -1, and setCurrentIndex(-1)
// leaves the combo with no interface chosen.
Roteiro::Passo novaRede(const QString &nome)
{
    return [nome](QWidget *w) {
        auto *janela = qobject_cast<TJanelaAddEditRede *>(w);
        QVERIFY(janela);
        janela->cbInterface()->setCurrentIndex(janela->cbInterface()->findText(QStringLiteral("Simulador")));
        janela->edDesc()->setText(nome);
        janela->btOk()->click();
    };
}
} // namespace

// Every test builds its own window over one shared program folder and one set of message hooks,
// both prepared once in initTestCase. Tests that change files in the folder put them back, because
// later tests read the same folder.
class TstMainForm : public QObject
{
    Q_OBJECT

    Pasta pasta;
    // Records every message request and answers questions with the replies queued by sim() and
    // nao(), in the order they were queued.
    Caixas caixas;
    // The one warning from the first window's catalogue scan, kept so that startup can check its
    // text after the recorded requests have been cleared.
    QString avisoInicial;

    // The window is owned by the returned pointer, so it is destroyed when the test ends. That
    // runs its shutdown path, which shutdownConnected relies on through a nested scope.
    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    // Adds a network through its dialog.
    QModelIndex adicionarRede(TMainForm &j, const QString &nome)
    {
        // The network dialog step is queued before the click, because the dialog is modal and the
        // click returns only after it closes.
        Roteiro r;
        r << novaRede(nome);
        j.btAddRede()->click();
        // Returns an invalid index when the step never ran, so callers can check isValid instead
        // of touching an unrelated row.
        if (!r.terminou()) return {};
        // The last top-level row is taken as the new network, e.g. row 0 after the first network
        // is added.
        return j.modelo()->index(j.modelo()->rowCount() - 1, 0);
    }

    // Adds a device to the focused node's network through the chooser and the address dialog.
    QModelIndex adicionarEquip(TMainForm &j, const QString &modelo, int end, const QString &firmware = {})
    {
        // Two steps run in order: the chooser first, then the simulator's address dialog.
        Roteiro r;
        r << escolherModelo(modelo, firmware) << endereco(end);
        j.btAddEquip()->click();
        if (!r.terminou()) return {};
        // Relies on the window focusing the device it has just added; addDevice checks the
        // returned index's name and address.
        return j.focado();
    }

    // Raw pointer to the i-th variable of the group; the device keeps ownership, so it is only
    // valid while the device exists.
    static Var::Variavel *variavel(Equipamento *e, uint32_t grupo, size_t i)
    {
        return e->GetGroup(grupo).vars.at(i).get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends the standard locations to test-only folders, so settings written here
        // never reach the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // One template is expected to be named in the start-up warning; the other is listed in the
        // chooser and fails only when chosen, which addDevice checks.
        QVERIFY(pasta.preparar({QFINDTESTDATA("data/quebrado.eqp"), QFINDTESTDATA("data/ignorado.eqp")}));
        // The hooks go in before any window exists, so the first window's scan warning is recorded
        // rather than shown.
        caixas.instalar();
        TavixApplication::instalarRelatores();
        // The first window scans the catalogue and names the unreadable template once.
        auto j = janela();
        // The warning may arrive after the constructor returns, so the event loop is spun for up
        // to 30 s until exactly one is recorded.
        QTRY_COMPARE_WITH_TIMEOUT(caixas.textos(Mensagens::Tipo::Aviso).size(), 1, 30000);
        avisoInicial = caixas.textos(Mensagens::Tipo::Aviso).constFirst();
    }
    // Clears what earlier tests recorded, so every check sees only the requests its own steps
    // caused.
    void init() { caixas.limpar(); }
    // Removes the test responder that caixas installed.
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    void startup()
    {
        auto j = janela();
        QCOMPARE(j->windowTitle(), QStringLiteral("Tavix 1.23 [7]"));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        QCOMPARE(j->pfNomeEquip()->texto(), QStringLiteral("Equipamento"));
        QVERIFY(!j->btAddEquip()->isEnabled());
        QVERIFY(j->btAddRede()->isEnabled());
        QVERIFY(j->PanelTemplates()->isHidden());
        QCOMPARE(j->btAbrir()->toolTip(), QStringLiteral("Abrir projeto..."));
        QCOMPARE(j->btDelRedeEquip()->toolTip(), QStringLiteral("Remover rede ou equipamento."));
        // The skipped template must be named and the unreadable one must not, which matches the
        // expectation set up in initTestCase.
        QVERIFY2(avisoInicial.contains(QStringLiteral("ignorado.eqp")), qPrintable(avisoInicial));
        QVERIFY(!avisoInicial.contains(QStringLiteral("quebrado.eqp")));
        // A short wait lets queued events run, so a repeated warning from this second window would
        // have time to be recorded.
        QTest::qWait(20);
        QVERIFY(caixas.pedidos.isEmpty()); // not again for another window

        // The updater's requests.
        j->ShowPanelTemplates(true);
        // The panel stays hidden at start-up and is shown only when asked; the label text is fixed
        // whatever the progress value.
        j->SetProgressTemplates(40);
        QVERIFY(j->PanelTemplates()->isVisible());
        QCOMPARE(j->ProgressBarTemplates()->value(), 40);
        QCOMPARE(j->LabelTemplates()->text(), QStringLiteral("Atualizando Templates"));

        // After the updater's rescan the skipped templates are named again, in one warning.
        j->ReloadTemplates();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Aviso), QStringList{avisoInicial});
    }

    void startupFailure_data()
    {
        // Each row names which file to damage and the exact UserError text the constructor must
        // raise.
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("missingRelease") << "release"
                                        << "Arquivo 'package.release' não encontrado.";
        QTest::newRow("unreadablePlugin") << "plugin"
                                          << "Erro ao ler arquivo 'estragado.so'";
    }
    void startupFailure()
    {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        const QString release = pasta.caminho(QStringLiteral("package.release"));
        const QString plugin = pasta.caminho(QStringLiteral("Interfaces/estragado.so"));
        // Either package.release is moved aside, or a file with non-library content is written
        // into the plug-in folder.
        if (falha == QLatin1String("release")) {
            QVERIFY(QFile::rename(release, release + QStringLiteral(".fora")));
        } else {
            QFile f(plugin);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("não é uma biblioteca");
        }
        QString erro;
        // The window is built directly rather than through janela(), because construction is
        // expected to throw; if it does not, erro stays empty and the comparison fails.
        try {
            TMainForm j(opcoesDeTeste());
        } catch (const UserError &e) {
            erro = e.message();
        }
        // Files are put back before QCOMPARE, because a failed comparison returns at once and
        // would leave the folder broken for every later test. The rename or remove that does not
        // apply to the current row simply fails.
        QFile::rename(release + QStringLiteral(".fora"), release);
        QFile::remove(plugin);
        QCOMPARE(erro, mensagem);
    }

    void addNetwork()
    {
        auto j = janela();
        Roteiro r;
        r << [](QWidget *w) {
            auto *d = qobject_cast<TJanelaAddEditRede *>(w);
            QVERIFY(d);
            // Only the simulator plug-in loads from the folder, so the combo has exactly one
            // entry.
            QCOMPARE(d->cbInterface()->count(), 1);
            // Each refused OK keeps the dialog open and records one error, in the order checked
            // below.
            d->btOk()->click(); // nothing chosen
            d->cbInterface()->setCurrentIndex(0);
            d->btOk()->click(); // no description
            QVERIFY(d->isVisible());
            d->edDesc()->setText(QStringLiteral("Térreo"));
            d->btOk()->click();
        };
        j->btAddRede()->click();
        QVERIFY(r.terminou());
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 (QStringList{QStringLiteral("Por favor, escolha um Protocolo/Interface."),
                              QStringLiteral("Por favor, digite uma descrição para a interface.")}));
        QCOMPARE(j->modelo()->rowCount(), 1);
        const QModelIndex rede = j->modelo()->index(0, 0);
        // A network is shown as its description followed by the interface name in parentheses.
        QCOMPARE(rede.data().toString(), QStringLiteral("Térreo (Simulador)"));
        QCOMPARE(j->focado(), rede);
        QVERIFY(j->btAddEquip()->isEnabled());
        // The trailing asterisk on the tree caption marks the project as modified.
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        Rede *r0 = j->GetRede(rede);
        // The network keeps its plug-in file name and a live handle, and starts with the plug-in's
        // default configuration.
        QCOMPARE(r0->dll, QStringLiteral("libsimulador.so"));
        QVERIFY(r0->comm);
        QVERIFY(!r0->configs.isEmpty()); // the plug-in's defaults

        // Cancel adds nothing.
        Roteiro r2;
        r2 << cancelar();
        j->btAddRede()->click();
        QVERIFY(r2.terminou());
        QCOMPARE(j->modelo()->rowCount(), 1);
    }

    void addDevice()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        QVERIFY(rede.isValid());
        // The modified flag is cleared, so the caption check after cancelling shows that a refused
        // chooser does not mark the project.
        j->SetProjetoModificado(false);

        { // The chooser refused.
            Roteiro r;
            r << cancelar();
            j->btAddEquip()->click();
            QVERIFY(r.terminou());
            QCOMPARE(j->modelo()->rowCount(rede), 0);
            QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        }
        const QModelIndex equip = adicionarEquip(*j, FC10, 5);
        QVERIFY(equip.isValid());
        QCOMPARE(j->modelo()->rowCount(rede), 1);
        QCOMPARE(equip.data().toString(), FC10);
        // Column 1 holds the address as text.
        QCOMPARE(equip.siblingAtColumn(1).data().toString(), QStringLiteral("5"));
        QVERIFY(j->vtRedes()->isExpanded(rede));
        QCOMPARE(j->pfNomeEquip()->texto(), FC10);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        Equipamento *e = j->modelo()->equipDe(equip);
        QVERIFY(e->hasAddress);
        QCOMPARE(e->end, 5);
        // A device just added is not marked modified, although the project is.
        QVERIFY(!e->modified);

        { // An address in use asks again; cancelling then adds nothing.
            Roteiro r;
            r << escolherModelo(FC10) << endereco(5) << cancelar();
            caixas.limpar();
            j->btAddEquip()->click();
            QVERIFY(r.terminou());
            QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                     QStringList{QStringLiteral("Este endereço já existe na rede!")});
            QCOMPARE(j->modelo()->rowCount(rede), 1);
        }
        { // From a device node the device goes to its network; a taken address then a free one.
            Roteiro r;
            r << escolherModelo(FC10) << endereco(5) << endereco(6);
            j->btAddEquip()->click();
            QVERIFY(r.terminou());
            QCOMPARE(j->modelo()->rowCount(rede), 2);
            QCOMPARE(j->modelo()->index(1, 1, rede).data().toString(), QStringLiteral("6"));
        }
        { // A template that does not load: its reason, no address dialog, nothing added.
            Roteiro r;
            // The broken template fails to load, so only the chooser step runs and no address
            // dialog opens.
            r << escolherModelo(QStringLiteral("Modelo Quebrado"));
            caixas.limpar();
            j->btAddEquip()->click();
            QVERIFY(r.terminou());
            const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
            QCOMPARE(erros.size(), 1);
            // Either word is accepted, because the reason text depends on how the load failed.
            QVERIFY2(erros[0].contains(QStringLiteral("inexistente")) ||
                         erros[0].contains(QStringLiteral("quebrado")),
                     qPrintable(erros[0]));
            QCOMPARE(j->modelo()->rowCount(rede), 2);
            // No dialog may be left open after the failure.
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void removeNodes()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("Sala"));
        for (int end : {1, 2, 3})
            QVERIFY(adicionarEquip(*j, FC10, end).isValid());
        Rede *r = j->GetRede(rede);
        // The third device is kept so its move up to index 1 can be checked after the second is
        // removed.
        Equipamento *terceiro = r->equips.At(2);
        // Focuses the second device, the one with address 2.
        j->vtRedes()->setCurrentIndex(j->modelo()->index(1, 0, rede));
        j->SetProjetoModificado(false);

        // Answering No must leave all three devices and leave the project unmarked; the question
        // is a confirmation whose default is No.
        caixas.nao();
        j->btDelRedeEquip()->click();
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::Confirmacao);
        QVERIFY(caixas.pedidos[0].padraoNao);
        QCOMPARE(caixas.pedidos[0].texto,
                 QStringLiteral("Tem certeza que deseja remover o equipamento \"%1\"?").arg(FC10));
        QCOMPARE(r->equips.Count(), 3u);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));

        caixas.sim();
        j->btDelRedeEquip()->click();
        QCOMPARE(r->equips.Count(), 2u);
        QCOMPARE(j->modelo()->rowCount(rede), 2);
        // The remaining device shifts up one place, and its address 3 now shows in row 1.
        QCOMPARE(r->equips.At(1), terceiro);
        QCOMPARE(j->modelo()->index(1, 1, rede).data().toString(), QStringLiteral("3"));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));

        // The network, with its devices.
        j->vtRedes()->setCurrentIndex(rede);
        caixas.limpar();
        caixas.sim();
        j->btDelRedeEquip()->click();
        QCOMPARE(caixas.pedidos[0].texto, QStringLiteral("Tem certeza que deseja remover a rede \"Sala\"?"));
        QCOMPARE(j->modelo()->rowCount(), 0);
        QCOMPARE(j->pfNomeEquip()->texto(), QStringLiteral("Equipamento"));
        QVERIFY(!j->btAddEquip()->isEnabled());

        // Nothing focused: nothing asked.
        caixas.limpar();
        j->btDelRedeEquip()->click();
        QVERIFY(caixas.pedidos.isEmpty());
    }

    // The focused device's pages, and a typed value committed before the project is saved.
    void devicePages()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        const QModelIndex equip = adicionarEquip(*j, FC10, 1);
        Equipamento *e = j->modelo()->equipDe(equip);
        // The pane has one tab and one page for each group of the device, and each tab is labelled
        // with its group's description.
        QCOMPARE(j->tbEquip()->count(), int(e->GetGroupCount()));
        QCOMPARE(j->pcEquip()->count(), int(e->GetGroupCount()));
        QCOMPARE(j->tbEquip()->tabText(0), e->GetGroup(0).descricao);

        // The first line edit on the first page; the text is set while the field keeps focus, so
        // only the save can commit it.
        auto *edit = j->pcEquip()->widget(0)->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->setFocus();
        edit->setText(QStringLiteral("Novo nome"));
        const QString arquivo = pasta.caminho(QStringLiteral("paginas.pjc"));
        // Supplies the file name that the save asks for.
        caixas.arquivo(arquivo);
        j->btSalvar()->click();
        QVERIFY(e->modified);
        // A bold font in the tree marks a modified device.
        QVERIFY(equip.data(Qt::FontRole).value<QFont>().bold());
        // The project counts as saved, so the commit happened before the save and did not mark it
        // again.
        QVERIFY(!j->projetoModificado()); // saved after the commit
        QFile salvo(arquivo);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        // The saved file stores the text as uppercase hex of its Latin-1 bytes, e.g. "N" appears
        // as "4E".
        const QByteArray hex = QStringLiteral("Novo nome").toLatin1().toHex().toUpper();
        QVERIFY(salvo.readAll().contains(hex));

        // Focusing the network empties the pane.
        j->vtRedes()->setCurrentIndex(rede);
        QCOMPARE(j->tbEquip()->count(), 0);
        QCOMPARE(j->pcEquip()->count(), 0);
        QCOMPARE(j->pfNomeEquip()->texto(), QStringLiteral("Equipamento"));
    }

    // A value typed without leaving its field goes into the device before anything that may
    // change or replace devices, and the pages afterwards show the focused device, never a stale one.
    void typedValueNeverLost()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        Equipamento *a = j->modelo()->equipDe(adicionarEquip(*j, FC10, 1));
        Equipamento *b = j->modelo()->equipDe(adicionarEquip(*j, FC10, 2));
        QVERIFY(a && b);
        Var::Variavel *nomeB = variavel(b, 0, 0);
        QCOMPARE(nomeB->GetDescricao(), QStringLiteral("Nome do equipamento"));
        // Types into the focused device's first field and stays there.
        auto digitar = [&](Var::Variavel *var, const QString &texto) -> QPointer<QLineEdit> {
            auto *edit = qobject_cast<QLineEdit *>(j->paginas()->editorDe(var));
            if (!edit) return nullptr;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, texto);
            return edit;
        };
        // The pages count as showing e only when the pane's device, its tab count and the header
        // name all match e.
        auto mostra = [&](Equipamento *e) {
            return j->paginas()->equipamento() == e && j->tbEquip()->count() == int(e->GetGroupCount()) &&
                   j->pfNomeEquip()->texto() == e->nome_equip;
        };
        QVERIFY(mostra(b));

        // The template chooser (then the address dialog) of "Adicionar equipamento", refused.
        QVERIFY(digitar(nomeB, QStringLiteral("Chooser")));
        {
            Roteiro r;
            r << cancelar();
            j->btAddEquip()->click();
            QVERIFY(r.terminou());
        }
        // The value typed while the chooser opened reached the variable even though the chooser
        // was refused.
        QCOMPARE(nomeB->GetValueAsString().trimmed(), QStringLiteral("Chooser"));
        QVERIFY(b->modified);

        // A menu command: committed first, then the pages are built again on the same tab.
        j->tbEquip()->setCurrentIndex(0);
        // The old editor is watched so the check below can prove the pages were rebuilt rather
        // than kept.
        QPointer<QLineEdit> antigo = digitar(nomeB, QStringLiteral("Comando"));
        QVERIFY(antigo);
        j->menuEquip().miLerEquip->trigger();
        QCOMPARE(nomeB->GetValueAsString().trimmed(), QStringLiteral("Comando"));
        // The old editor is gone, and the new one shows the committed value on the same device.
        QVERIFY(!antigo);
        QVERIFY(mostra(b));
        QCOMPARE(qobject_cast<QLineEdit *>(j->paginas()->editorDe(nomeB))->text(), QStringLiteral("Comando"));

        // Opening another project: the edit counts as unwritten data before the first question.
        b->modified = false;
        j->SetProjetoModificado(false);
        digitar(nomeB, QStringLiteral("Abrir"));
        caixas.limpar();
        // No to the first question stops the opening, so exactly one question is asked.
        caixas.nao();
        j->btAbrir()->click();
        QCOMPARE(caixas.pedidos.size(), 1);
        QVERIFY(caixas.pedidos[0].texto.startsWith(QStringLiteral("Há um ou mais equipamentos")));
        QCOMPARE(nomeB->GetValueAsString().trimmed(), QStringLiteral("Abrir"));
        // The commit marked the project as modified even though the opening was refused.
        QVERIFY(j->projetoModificado());

        // Closing: the same, and No keeps the window.
        b->modified = false;
        j->SetProjetoModificado(false);
        digitar(nomeB, QStringLiteral("Fechar"));
        caixas.limpar();
        // close() returns false because the window stays. Both the device question and the project
        // question are asked, matching the closing rows where No to the device still leads to the
        // project question.
        QVERIFY(!j->close());
        QCOMPARE(caixas.pedidos.size(), 2);
        QCOMPARE(nomeB->GetValueAsString().trimmed(), QStringLiteral("Fechar"));

        // Removing the device being edited: no crash, and the pages show the next focused node.
        digitar(nomeB, QStringLiteral("Removido"));
        caixas.limpar();
        caixas.sim();
        // Removes b while its field is being edited; the queued Yes confirms, and a becomes the
        // only device and the focused node.
        j->btDelRedeEquip()->click();
        QCOMPARE(j->modelo()->rowCount(rede), 1);
        QCOMPARE(j->GetRede(rede)->equips.At(0), a);
        QCOMPARE(j->focado(), j->modelo()->index(0, 0, rede));
        QVERIFY(mostra(a));

        // Removing the network under the pages empties the pane.
        Var::Variavel *nomeA = variavel(a, 0, 0);
        digitar(nomeA, QStringLiteral("Rede removida"));
        // Focusing the network commits a's typed value before the pages are cleared, which the
        // next line checks.
        j->vtRedes()->setCurrentIndex(rede);
        QCOMPARE(nomeA->GetValueAsString().trimmed(), QStringLiteral("Rede removida"));
        caixas.sim();
        j->btDelRedeEquip()->click();
        QCOMPARE(j->modelo()->rowCount(), 0);
        // After the network is removed, the pane holds no device and no tabs or pages.
        QVERIFY(!j->paginas()->equipamento());
        QCOMPARE(j->tbEquip()->count(), 0);
        QCOMPARE(j->pcEquip()->count(), 0);
    }

    // Notices of the model and errors caught off the main thread reach the user on the main thread.
    void reportsOnMainThread()
    {
        // Each request's type is recorded together with whether it ran on the application's
        // thread.
        QList<QPair<Mensagens::Tipo, bool>> vistos;
        Mensagens::setTestResponder([&](const Mensagens::Pedido &p) {
            vistos.append({p.tipo, QThread::currentThread() == qApp->thread()});
            return Mensagens::Resposta{};
        });
        // The caixas responder is reinstalled even when a check fails and the test returns early.
        const auto restaurar = qScopeGuard([this] { caixas.instalar(); });
        // The worker raises one notice and one UserError caught by Guard::run, both away from the
        // main thread.
        std::unique_ptr<QThread> trabalho(QThread::create([] {
            Notifier::notify(QStringLiteral("Aviso da estrutura"));
            Guard::run([] { throw UserError(QStringLiteral("Falha no trabalho")); });
        }));
        trabalho->start();
        QVERIFY(trabalho->wait(60000));
        // The reports reach the main thread through its event loop, so QTRY spins the loop until
        // both have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(vistos.size(), 2, 30000);
        QCOMPARE(vistos[0].first, Mensagens::Tipo::Informacao); // the struct notices inform
        QCOMPARE(vistos[1].first, Mensagens::Tipo::Erro);
        QVERIFY(vistos[0].second && vistos[1].second);
    }

    void modifiedCaption()
    {
        auto j = janela();
        // Setting the flag twice still gives one asterisk, not two.
        j->SetProjetoModificado(true);
        j->SetProjetoModificado(true);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        QVERIFY(j->projetoModificado());
        j->SetProjetoModificado(false);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
    }

    void treeLook()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        const QModelIndex equip = adicionarEquip(*j, FC10, 9);
        Equipamento *e = j->modelo()->equipDe(equip);
        // The place is set straight on the device and shows without a refresh, so the model reads
        // it from the device when the data is asked for.
        e->local = QStringLiteral("Sala 3");
        QCOMPARE(j->modelo()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Redes"));
        QCOMPARE(j->modelo()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Endereço"));
        QCOMPARE(j->modelo()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Local"));
        QCOMPARE(equip.siblingAtColumn(2).data().toString(), QStringLiteral("Sala 3"));
        QVERIFY(rede.siblingAtColumn(1).data().toString().isEmpty());
        QVERIFY(!equip.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!equip.siblingAtColumn(1).data(Qt::ForegroundRole).isValid());

        // Address -1 leaves the device without an address; atualizar makes the model show the new
        // state.
        e->modified = true;
        e->SetAddress(-1);
        j->modelo()->atualizar(equip);
        QVERIFY(equip.data(Qt::FontRole).value<QFont>().bold());
        // A device without an address shows "Sem endereço" in red in the address column.
        QCOMPARE(equip.siblingAtColumn(1).data().toString(), QStringLiteral("Sem endereço"));
        QCOMPARE(equip.siblingAtColumn(1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(j->HaEquipsModificados());
        // The list is built from the focused node and must be a network. With a device focused the
        // list is empty (count 0); after the network is focused it holds the one modified device.
        auto lista = j->ListaEquipsModificados(); // focused node is the device, not a network
        QCOMPARE(lista->Count(), 0u);
        j->vtRedes()->setCurrentIndex(rede);
        lista = j->ListaEquipsModificados();
        QCOMPARE(lista->Count(), 1u);
        lista->Clear();

        // Focusing the network after the device empties the pane.
        QCOMPARE(j->pfNomeEquip()->texto(), QStringLiteral("Equipamento"));
        QCOMPARE(j->tbEquip()->count(), 0);
        QCOMPARE(j->pcEquip()->count(), 0);
    }

    void menus()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        // The network's popup is the shared network menu, and its actions are enabled to match
        // this network.
        QMenu *menu = j->vtRedesGetPopupMenu(rede);
        const auto &m = j->menuRede();
        QCOMPARE(menu, m.pmRede);
        QVERIFY(menu->toolTipsVisible());
        QCOMPARE(m.miConectar->text(), QStringLiteral("Conectar"));
        QVERIFY(m.miConectar->isEnabled());
        QVERIFY(m.miConfigRede->isEnabled());
        QVERIFY(m.miProcurar->isEnabled());
        QCOMPARE(m.miProcurar->toolTip(), QStringLiteral("Procura equipamentos na rede."));
        // Reading, writing and the clock need at least one device, so they stay disabled on an
        // empty network.
        for (QAction *a : {m.miLerRede, m.miEscreverRede, m.miEscreverModificadosRede, m.miRelogioRede})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));

        const QModelIndex equip = adicionarEquip(*j, FC10, 1);
        // Opening the popup again updates the actions for the device just added.
        j->vtRedesGetPopupMenu(rede);
        for (QAction *a : {m.miLerRede, m.miEscreverRede, m.miEscreverModificadosRede, m.miRelogioRede})
            QVERIFY(a->isEnabled());

        // Connected: "Desconectar", and no configuration.
        j->vtRedes()->setCurrentIndex(rede);
        m.miConectar->trigger();
        // The errors are joined into the failure text, so a failed connect shows its reason.
        QVERIFY2(caixas.textos(Mensagens::Tipo::Erro).isEmpty(),
                 qPrintable(caixas.textos(Mensagens::Tipo::Erro).join(u'|')));
        QVERIFY(rede.data(RedesModel::ConectadoRole).toBool());
        j->vtRedesGetPopupMenu(rede);
        QCOMPARE(m.miConectar->text(), QStringLiteral("Desconectar"));
        // While connected, the label becomes "Desconectar" and configuring is disabled.
        QVERIFY(!m.miConfigRede->isEnabled());
        m.miConectar->trigger();
        QVERIFY(!rede.data(RedesModel::ConectadoRole).toBool());
        j->vtRedesGetPopupMenu(rede);
        QCOMPARE(m.miConectar->text(), QStringLiteral("Conectar"));
        QVERIFY(m.miConfigRede->isEnabled());

        QCOMPARE(j->vtRedesGetPopupMenu(equip), j->menuEquip().pmEquip);
        const auto &me = j->menuEquip();
        for (QAction *a :
             {me.miEndEquip, me.miLerEquip, me.miEscreverEquip, me.miRelogioEquip, me.miReplicarEquip})
            QVERIFY(a->isEnabled());
        QCOMPARE(me.miReplicarEquip->text(), QStringLiteral("Replicar..."));
        // An invalid index, such as a click on empty space, gets no menu.
        QVERIFY(!j->vtRedesGetPopupMenu(QModelIndex()));
    }

    void connectFailure()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        Rede *r = j->GetRede(rede);
        // Points the simulator at a file that does not exist; the setting is put both on the
        // network and on its live handle.
        InterfaceConfigs semArquivo;
        semArquivo.setBytes("arquivo=/nao/existe.xml\n");
        r->configs = semArquivo;
        r->comm->setConfigs(r->configs);
        // Called directly with the network focused, as adicionarRede leaves it.
        j->miConectarClick();
        const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
        QCOMPARE(erros.size(), 1);
        // The message starts with a fixed line followed by the reason, and the network stays
        // disconnected.
        QVERIFY2(erros[0].startsWith(QStringLiteral("Não foi possível conectar com a rede\n")),
                 qPrintable(erros[0]));
        QVERIFY(!rede.data(RedesModel::ConectadoRole).toBool());
    }

    // "Configurar rede": accepted, it becomes the default of the next network of the interface.
    void configureNetwork()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        // Flag cleared so the refused dialog can be shown not to mark the project.
        j->SetProjetoModificado(false);
        {
            Roteiro r;
            r << cancelar();
            j->miConfigRedeClick();
            QVERIFY(r.terminou());
            QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        }
        Roteiro r;
        // Accepting the simulator's configuration dialog with a changed block value stores it on
        // the network and writes the interface defaults file.
        r << [](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("SimuladorConfig"));
            w->findChild<QSpinBox *>(QStringLiteral("bloco"))->setValue(64);
            qobject_cast<QDialog *>(w)->accept();
        };
        j->miConfigRedeClick();
        QVERIFY(r.terminou());
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        const QByteArray bytes = j->GetRede(rede)->configs.bytes();
        QVERIFY2(bytes.contains("bloco=64"), bytes.constData());
        QVERIFY(QFile::exists(pasta.caminho(QStringLiteral("Interfaces/interfaces.ini"))));

        const QModelIndex outra = adicionarRede(*j, QStringLiteral("S"));
        // The next network of the same interface starts from the saved defaults, byte for byte.
        QCOMPARE(j->GetRede(outra)->configs.bytes(), bytes);
        // The defaults file is removed so later tests start from the plug-in's own defaults.
        QFile::remove(pasta.caminho(QStringLiteral("Interfaces/interfaces.ini")));

        // A defaults file that cannot be written: the configuration stays applied, a warning says
        // it was not kept as the default, and nothing is raised.
        QVERIFY(QDir(pasta.dir.path()).mkpath(QStringLiteral("Interfaces/interfaces.ini")));
        caixas.limpar();
        Roteiro r3;
        r3 << [](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); };
        j->vtRedes()->setCurrentIndex(outra);
        j->menuRede().miConfigRede->trigger();
        QVERIFY(r3.terminou());
        // The failure gives a single warning, no error, and the window stays open.
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList());
        const QStringList avisos = caixas.textos(Mensagens::Tipo::Aviso);
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(
            avisos[0].startsWith("A configuração foi aplicada à rede, mas não pôde ser guardada como padrão"),
            qPrintable(avisos[0]));
        QVERIFY(j->isVisible());
        // Removed recursively because the path is now a directory.
        QDir(pasta.caminho(QStringLiteral("Interfaces/interfaces.ini"))).removeRecursively();
    }

    // A second start in the same program folder brings the first forward and ends.
    void singleInstance()
    {
        SingleInstance primeira;
        // The first instance claims the folder and stays active.
        QVERIFY(primeira.iniciar(pasta.dir.path()));
        QVERIFY(primeira.ativo());
        QSignalSpy restaurar(&primeira, &SingleInstance::restaurar);
        SingleInstance segunda;
        // The second instance refuses to start and makes the first emit restaurar, which may
        // arrive later, hence the wait.
        QVERIFY(!segunda.iniciar(pasta.dir.path()));
        QTRY_COMPARE_WITH_TIMEOUT(restaurar.size(), 1, 30000);
        // The server name is derived from the folder, so other folders get different names.
        QVERIFY(SingleInstance::nomeServidor(pasta.dir.path()).startsWith(QStringLiteral("tavix-")));
        QVERIFY(SingleInstance::nomeServidor(pasta.dir.path()) !=
                SingleInstance::nomeServidor(QDir::tempPath()));
    }

    void dragAndDrop()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
        const QModelIndex a = adicionarEquip(*j, FC10, 1);
        const QModelIndex b = adicionarEquip(*j, FC10, 2);
        // Device of another model and firmware, the incompatible target below.
        const QModelIndex c = adicionarEquip(*j, CC400v3, 3, QStringLiteral("3.10"));
        QVERIFY(a.isValid() && b.isValid() && c.isValid());
        Equipamento *ea = j->modelo()->equipDe(a);
        Equipamento *eb = j->modelo()->equipDe(b);
        // Loads data into a, so that a copy to b can be seen in b's data.
        QFile hex(QFINDTESTDATA("data/fc10_v1.hex"));
        QVERIFY(hex.open(QIODevice::ReadOnly));
        QVERIFY(ea->SetDataText(QString::fromLatin1(hex.readAll().trimmed())));
        QVERIFY(ea->GetDataText() != eb->GetDataText());
        j->SetProjetoModificado(false);

        RedesView *v = j->vtRedes();
        v->setCurrentIndex(a);
        // Only column 0 of a device row can start a drag; networks cannot.
        QVERIFY(j->vtRedesDragAllowed(a));
        QVERIFY(!j->vtRedesDragAllowed(a.siblingAtColumn(1)));
        QVERIFY(!j->vtRedesDragAllowed(rede));
        std::unique_ptr<QMimeData> mime(j->modelo()->mimeData({a}));
        QVERIFY(mime);
        // The model offers only copying, so a drop never moves a row.
        QCOMPARE(j->modelo()->supportedDragActions(), Qt::DropActions(Qt::CopyAction));

        // Centre of a row's visual rectangle, the point used for drops onto that node.
        auto meio = [v](const QModelIndex &i) { return v->visualRect(i).center(); };
        // The application delivers moves and drops only after an accepted enter.
        auto mover = [&](const QPoint &pos) {
            QDragEnterEvent entra(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &entra);
            if (!entra.isAccepted()) return false;
            QDragMoveEvent ev(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &ev);
            return ev.isAccepted();
        };
        // Sends a move before the drop and returns the drop action, or IgnoreAction when the drop
        // was refused.
        auto soltar = [&](const QPoint &pos) {
            mover(pos);
            QDropEvent ev(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &ev);
            return ev.isAccepted() ? ev.dropAction() : Qt::IgnoreAction;
        };

        // Refused: onto itself, onto a network, between two nodes.
        QVERIFY(!mover(meio(a)));
        QVERIFY(!mover(meio(rede)));
        // One pixel below the top of b's row falls between two nodes, not onto b, and is refused.
        QVERIFY(!mover(QPoint(meio(b).x(), v->visualRect(b).top() + 1)));
        QCOMPARE(soltar(meio(rede)), Qt::IgnoreAction);
        QVERIFY(caixas.pedidos.isEmpty());

        // Another model: refused.
        QMimeData estranho;
        // The right format, but with a payload this model did not produce, so dragging it over b
        // is refused.
        estranho.setData(RedesModel::MimeEquip, QByteArray(20, '\0'));
        QVERIFY(!j->vtRedesDragOver(&estranho, b));

        // Incompatible target: the message and nothing else.
        QVERIFY(mover(meio(c)));
        // The drop onto an incompatible device is accepted as a copy, but it only shows the error
        // and changes nothing, not even the modified flag.
        QCOMPARE(soltar(meio(c)), Qt::CopyAction);
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro),
                 QStringList{QStringLiteral("Equipamentos incompatíveis para cópia de dados.")});
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));

        // No: nothing copied.
        caixas.limpar();
        const QString antes = eb->GetDataText();
        QVERIFY(mover(meio(b)));
        caixas.nao();
        soltar(meio(b));
        // The question names both devices with their addresses, from address 1 to address 2, and
        // defaults to No.
        QCOMPARE(
            caixas.textos(Mensagens::Tipo::Confirmacao),
            QStringList{QStringLiteral("Deseja copiar os dados de %1 (end: 1) para %1 (end: 2)?").arg(FC10)});
        QVERIFY(caixas.pedidos.constLast().padraoNao);
        QCOMPARE(eb->GetDataText(), antes);
        QVERIFY(!eb->modified);

        // Yes: the data copied, the target marked, no row moved.
        caixas.sim();
        // With Yes, b's data equals a's, only b is marked, and both devices keep their rows.
        QCOMPARE(soltar(meio(b)), Qt::CopyAction);
        QCOMPARE(eb->GetDataText(), ea->GetDataText());
        QVERIFY(eb->modified);
        QVERIFY(!ea->modified);
        QVERIFY(b.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        QCOMPARE(j->modelo()->rowCount(rede), 3);
        QCOMPARE(j->modelo()->equipDe(a), ea);
        QCOMPARE(j->modelo()->equipDe(b), eb);
    }

    void closingQuestions_data()
    {
        QTest::addColumn<bool>("equipModificado");
        QTest::addColumn<bool>("projetoModificado");
        // Each character is one answer, given in the order the questions come.
        QTest::addColumn<QString>("respostas"); // S = Sim, N = Não, in order
        // The number of questions expected and whether the window must close.
        QTest::addColumn<int>("perguntas");
        QTest::addColumn<bool>("fecha");
        QTest::newRow("nothingModified") << false << false << "" << 0 << true;
        QTest::newRow("bothYes") << true << true << "SS" << 2 << true;
        QTest::newRow("noToDeviceStillAsksProject") << true << true << "NS" << 2 << false;
        QTest::newRow("noToProject") << true << true << "SN" << 2 << false;
        QTest::newRow("onlyProjectYes") << false << true << "S" << 1 << true;
        QTest::newRow("onlyDeviceNo") << true << false << "N" << 1 << false;
    }
    void closingQuestions()
    {
        QFETCH(bool, equipModificado);
        QFETCH(bool, projetoModificado);
        QFETCH(QString, respostas);
        QFETCH(int, perguntas);
        QFETCH(bool, fecha);
        auto j = janela();
        adicionarRede(*j, QStringLiteral("R"));
        const QModelIndex equip = adicionarEquip(*j, FC10, 1);
        j->modelo()->equipDe(equip)->modified = equipModificado;
        j->SetProjetoModificado(projetoModificado);
        caixas.limpar();
        // Queues the answers before close(), because every question is modal.
        for (QChar c : respostas)
            c == u'S' ? caixas.sim() : caixas.nao();
        QCOMPARE(j->close(), fecha);
        QCOMPARE(caixas.pedidos.size(), perguntas);
        // Every closing question is a question whose default is No.
        for (const auto &p : caixas.pedidos) {
            QCOMPARE(p.tipo, Mensagens::Tipo::Pergunta);
            QVERIFY(p.padraoNao);
        }
        // The device question comes first and the project question last; when only one applies,
        // both checks look at the same request.
        if (equipModificado)
            QCOMPARE(caixas.pedidos[0].texto,
                     QStringLiteral("Há um ou mais equipamentos com dados modificados e não "
                                    "escritos. Tem certeza que deseja sair?"));
        if (projetoModificado)
            QCOMPARE(
                caixas.pedidos.constLast().texto,
                QStringLiteral("As modificações do projeto não foram salvas. Tem certeza que deseja sair?"));
        QCOMPARE(j->isVisible(), !fecha);
    }

    // A connected network is disconnected (the simulator writes its changed devices back) before
    // its plug-in goes.
    void shutdownConnected()
    {
        // The simulation file is read first so the shutdown write can be detected and then undone.
        const QString simulacao = pasta.caminho(QStringLiteral("Interfaces/simulador.xml"));
        QFile original(simulacao);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray antes = original.readAll();
        original.close();
        {
            auto j = janela();
            const QModelIndex rede = adicionarRede(*j, QStringLiteral("R"));
            j->miConectarClick();
            Rede *r = j->GetRede(rede);
            QVERIFY(r->comm->isConnected());
            // Four bytes are written through the handle; after shutdown they are looked for as hex
            // text in the simulation file.
            const uint8_t bytes[4] = {0xDE, 0xAD, 0xBE, 0xEF};
            QVERIFY(r->comm->writeBlock(1, 0, bytes, 4));
            // Pages shown with a value being typed: they go first, without a commit or a message.
            const QModelIndex equip = adicionarEquip(*j, FC10, 1);
            Var::Variavel *nome = variavel(j->modelo()->equipDe(equip), 0, 0);
            auto *edit = qobject_cast<QLineEdit *>(j->paginas()->editorDe(nome));
            QVERIFY(edit);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("x"));
            caixas.limpar();
        }
        // The scope above destroyed the window: no question or message was raised, and the
        // simulation file now holds the written bytes.
        QVERIFY(caixas.pedidos.isEmpty());
        QFile depois(simulacao);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        const QByteArray escrito = depois.readAll();
        QVERIFY(escrito != antes);
        QVERIFY(escrito.contains("DEADBEEF"));
        depois.close();
        // Puts the original simulation file back for the tests that run after this one.
        QFile restaurar(simulacao);
        QVERIFY(restaurar.open(QIODevice::WriteOnly | QIODevice::Truncate));
        restaurar.write(antes);
    }
};

// The expected texts throughout are Portuguese, matching the "pt_BR" argument.
TAVIX_GUI_TEST_MAIN(TstMainForm, "pt_BR")
#include "tst_mainform.moc"
