// The project file from the main window: save and open with every value back, the questions
// before opening, each way a load can fail and what stays of the previous project.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "app/PainelCabecalho.h"
#include "app/RedesModel.h"
#include "app/RedesView.h"
#include "devices/Equipamento.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace AppFixture;

namespace
{
// Every value of a project as text, for comparing a project with its reloaded copy.
QStringList dump(const Projeto &p)
{
    QStringList linhas;
    for (int i = 0; i < p.Count(); ++i) {
        const Rede *r = p.At(i);
        // configs is written as hex so that binary configuration compares as text.
        linhas << QStringLiteral("rede|%1|%2|%3|%4").arg(r->nome, r->desc, r->dll, r->configs.ToHex());
        for (uint32_t k = 0; k < r->equips.Count(); ++k) {
            Equipamento *e = r->equips.At(k);
            // The two-string arg fills %1 and %2, and each following single arg fills the next
            // placeholder, up to %8.
            linhas << QStringLiteral("equip|%1|%2|%3|%4|%5|%6|%7|%8")
                          .arg(e->nome_equip, e->end_string)
                          .arg(e->end)
                          .arg(e->hasAddress)
                          .arg(e->local)
                          .arg(e->id_equip)
                          .arg(e->v_dados)
                          .arg(e->modified);
            // Every variable of every group gets an indented line, so the comparison covers values
            // and their order.
            for (uint32_t g = 0; g < e->GetGroupCount(); ++g)
                for (const auto &v : e->GetGroup(g).vars)
                    linhas << QStringLiteral("  %1/%2=%3")
                                  .arg(e->GetGroup(g).descricao, v->GetDescricao(), v->GetValueAsString());
        }
    }
    return linhas;
}

QString lerHex(const QString &arquivo)
{
    QFile f(arquivo);
    // If the file cannot be opened this returns an empty string; trimmed drops the trailing
    // newline of the hex file.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
}
} // namespace

// Slots share pasta, the prepared program folder, and caixas, which records the message and file
// boxes and answers them from queued replies; init clears it before each slot.
class TstProjetoUi : public QObject
{
    Q_OBJECT

    Pasta pasta;
    Caixas caixas;

    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    // Only the simulator plug-in is in the prepared folder here, so index 0 is Simulador;
    // loadFailures shows it as "Anterior (Simulador)". The new network is the last top-level row.
    QModelIndex adicionarRede(TMainForm &j, const QString &nome)
    {
        Roteiro r;
        r << [nome](QWidget *w) {
            auto *d = qobject_cast<TJanelaAddEditRede *>(w);
            QVERIFY(d);
            d->cbInterface()->setCurrentIndex(0);
            d->edDesc()->setText(nome);
            d->btOk()->click();
        };
        j.btAddRede()->click();
        return r.terminou() ? j.modelo()->index(j.modelo()->rowCount() - 1, 0) : QModelIndex();
    }

    // Adds a device to the current selection through two dialogs: the device picker, then the
    // address dialog. The new device is read from the focused index, which the addition leaves on
    // it.
    Equipamento *adicionarEquip(TMainForm &j, const QString &modelo, const QString &firmware, int end)
    {
        Roteiro r;
        r << [=](QWidget *w) {
            auto *d = qobject_cast<TJanelaEscolhaEquips *>(w);
            QVERIFY(d);
            for (QTreeWidgetItem *item : d->lboxEquips()->findItems(modelo, Qt::MatchExactly, 0))
                if (item->text(1) == firmware) d->lboxEquips()->setCurrentItem(item);
            d->btOk()->click();
        } << [end](QWidget *w) {
            w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(end);
            qobject_cast<QDialog *>(w)->accept();
        };
        j.btAddEquip()->click();
        return r.terminou() ? j.modelo()->equipDe(j.focado()) : nullptr;
    }

    // Two networks with devices carrying non-default values, one device without an address,
    // and an empty network.
    void montarProjeto(TMainForm &j)
    {
        // After each device is added the focus moves to it, so Térreo is selected again so that
        // the second FC-10 also goes under Térreo.
        const QModelIndex terreo = adicionarRede(j, QStringLiteral("Térreo"));
        Equipamento *fc =
            adicionarEquip(j, QStringLiteral("Controlador de Fancoil FC-10"), QStringLiteral("2.04"), 1);
        QVERIFY(fc);
        QVERIFY(fc->SetDataText(lerHex(QFINDTESTDATA("data/fc10_v1.hex"))));
        // Quotes, an ampersand and angle brackets check that the saved XML escapes the location
        // text and reads it back the same.
        fc->local = QStringLiteral("Sala 1 \"norte\" & <sul>");
        j.vtRedes()->setCurrentIndex(terreo);
        Equipamento *semEnd =
            adicionarEquip(j, QStringLiteral("Controlador de Fancoil FC-10"), QStringLiteral("2.04"), 2);
        QVERIFY(semEnd);
        // Address -1 makes the device shown as "Sem endereço", which is checked after reopening.
        semEnd->SetAddress(-1);
        adicionarRede(j, QStringLiteral("Cobertura"));
        Equipamento *cc = adicionarEquip(j, QStringLiteral("Controlador de Climatização CC-400"),
                                         QStringLiteral("3.10"), 3);
        QVERIFY(cc);
        QVERIFY(cc->SetDataText(lerHex(QFINDTESTDATA("data/cc400_v3.hex"))));
        // A network with no devices, checked with rowCount 0 after reopening.
        adicionarRede(j, QStringLiteral("Vazia"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta.preparar({}));
        caixas.instalar();
    }
    void init() { caixas.limpar(); }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    void saveAndOpenRoundTrip()
    {
        auto j = janela();
        montarProjeto(*j);
        const QStringList antes = dump(j->projeto());
        QCOMPARE(j->projeto().Count(), 3);
        QVERIFY(j->projetoModificado());

        // No name yet: "Salvar" asks for one.
        const QString arquivo = pasta.caminho(QStringLiteral("ida_e_volta.pjc"));
        caixas.limpar();
        caixas.arquivo(arquivo);
        j->btSalvar()->click();
        // Two boxes: the save-file dialog, then the success message.
        QCOMPARE(caixas.pedidos.size(), 2);
        QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::SalvarArquivo);
        QCOMPARE(caixas.pedidos[0].titulo, QStringLiteral("Salvar Projeto Configurador"));
        QCOMPARE(caixas.pedidos[1].texto, QStringLiteral("Projeto salvo com sucesso."));
        QCOMPARE(j->arquivoProjeto(), arquivo);
        QVERIFY(!j->projetoModificado());
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        QVERIFY(QFile::exists(arquivo));

        // Opened again in a new window: the same networks, devices and values.
        auto k = janela();
        caixas.limpar();
        caixas.arquivo(arquivo);
        k->btAbrir()->click();
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::AbrirArquivo);
        QCOMPARE(caixas.pedidos[0].titulo, QStringLiteral("Abrir Projeto Configurador"));
        // A second window opens the same file and must dump identically, in the same order.
        QCOMPARE(dump(k->projeto()), antes);
        QCOMPARE(k->arquivoProjeto(), arquivo);
        QVERIFY(!k->projetoModificado());
        const QModelIndex terreo = k->modelo()->index(0, 0);
        // The first network comes back expanded, and row 1 under it is the device without an
        // address.
        QVERIFY(k->vtRedes()->isExpanded(terreo));
        QCOMPARE(k->modelo()->index(1, 1, terreo).data().toString(), QStringLiteral("Sem endereço"));
        QCOMPARE(k->modelo()->rowCount(k->modelo()->index(2, 0)), 0);
        // The loaded network has an interface handle.
        QVERIFY(k->GetRede(terreo)->comm);

        // Saving again writes to the same name, without a dialog.
        k->SetProjetoModificado(true);
        caixas.limpar();
        k->btSalvar()->click();
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::Informacao);
        QVERIFY(!k->projetoModificado());
    }

    void openQuestions()
    {
        auto j = janela();
        adicionarRede(*j, QStringLiteral("R"));
        Equipamento *e =
            adicionarEquip(*j, QStringLiteral("Controlador de Fancoil FC-10"), QStringLiteral("2.04"), 1);
        QVERIFY(e);
        e->modified = true;

        // No to the first question stops before the second.
        caixas.limpar();
        // nao queues a No answer for the next question.
        caixas.nao();
        j->btAbrir()->click();
        QCOMPARE(caixas.pedidos.size(), 1);
        QCOMPARE(caixas.pedidos[0].texto,
                 QStringLiteral("Há um ou mais equipamentos com dados modificados e não "
                                "escritos. Tem certeza que deseja carregar outro projeto?"));
        // The question is asked with No as its default.
        QVERIFY(caixas.pedidos[0].padraoNao);

        // Yes, then No to the unsaved project.
        caixas.limpar();
        caixas.sim();
        // Answers are used in the order they are queued: Yes to the devices question, No to the
        // unsaved-project question.
        caixas.nao();
        j->btAbrir()->click();
        QCOMPARE(caixas.pedidos.size(), 2);
        QCOMPARE(caixas.pedidos[1].texto,
                 QStringLiteral("O projeto atual não foi salvo. Tem certeza que deseja carregar outro?"));

        // Both Yes, then the dialog cancelled: nothing changes.
        caixas.limpar();
        caixas.sim();
        caixas.sim();
        j->btAbrir()->click();
        // No file is queued after limpar, so the open dialog returns nothing. The project, one
        // network, stays modified.
        QCOMPARE(caixas.pedidos.size(), 3);
        QCOMPARE(caixas.pedidos[2].tipo, Mensagens::Tipo::AbrirArquivo);
        QCOMPARE(j->projeto().Count(), 1);
        QVERIFY(j->projetoModificado());
    }

    void saveRefusals()
    {
        auto j = janela();
        // Loops over member-function pointers; both buttons refuse an empty project with the same
        // error.
        for (auto botao : {&TMainForm::btSalvar, &TMainForm::btSalvarComo}) {
            caixas.limpar();
            ((*j).*botao)()->click();
            QCOMPARE(caixas.pedidos.size(), 1);
            QCOMPARE(caixas.pedidos[0].tipo, Mensagens::Tipo::Erro);
            QCOMPARE(caixas.pedidos[0].texto,
                     QStringLiteral("Não há nenhuma rede no projeto. Impossível salvar."));
        }

        // A file that cannot be written: the message, and the project stays unsaved.
        adicionarRede(*j, QStringLiteral("R"));
        caixas.limpar();
        // The directory does not exist, so the write fails.
        caixas.arquivo(pasta.caminho(QStringLiteral("nao/existe/projeto.pjc")));
        j->btSalvarComo()->click();
        const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
        QCOMPARE(erros.size(), 1);
        QVERIFY2(erros[0].startsWith(QStringLiteral("Erro ao salvar projeto!")), qPrintable(erros[0]));
        QVERIFY(j->projetoModificado());
        // No success message when saving fails.
        QVERIFY(caixas.textos(Mensagens::Tipo::Informacao).isEmpty());
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("mensagem"); // the start of the message
        // Tells whether the previous project survives a failed load. Only the malformed file
        // leaves it in place; a missing template or plug-in clears it.
        QTest::addColumn<bool>("mantemAnterior");
        QTest::newRow("notWellFormed") << "data/invalido.pjc"
                                       << "Arquivo inválido de projeto!" << true;
        QTest::newRow("missingTemplate")
            << "data/sem_template.pjc"
            << "O equipamento 'Fantasma', endereço: 3, ID: 9999, versão: 1" << false;
        QTest::newRow("pluginNotLoaded") << "data/sem_plugin.pjc"
                                         << "Não foi possível carregar o projeto.\n"
                                         << false;
    }
    void loadFailures()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, mensagem);
        QFETCH(bool, mantemAnterior);

        // A saved project is open.
        auto j = janela();
        adicionarRede(*j, QStringLiteral("Anterior"));
        // The data tag names the file, so each row saves its previous project to its own file.
        const QString anterior =
            pasta.caminho(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pjc"));
        caixas.arquivo(anterior);
        // Saving gives the previous project a file name, which is compared after the failed load.
        j->btSalvarComo()->click();
        QCOMPARE(j->arquivoProjeto(), anterior);

        caixas.limpar();
        caixas.arquivo(QFINDTESTDATA(arquivo));
        j->btAbrir()->click();
        const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
        QCOMPARE(erros.size(), 1);
        QVERIFY2(erros[0].startsWith(mensagem), qPrintable(erros[0]));
        if (mantemAnterior) {
            // The previous project, and its name, stay.
            QCOMPARE(j->projeto().Count(), 1);
            QCOMPARE(j->modelo()->index(0, 0).data().toString(), QStringLiteral("Anterior (Simulador)"));
            QCOMPARE(j->arquivoProjeto(), anterior);
        } else {
            // Nothing of the failed file stays, and no name points at it.
            QCOMPARE(j->projeto().Count(), 0);
            QCOMPARE(j->modelo()->rowCount(), 0);
            QVERIFY(j->arquivoProjeto().isEmpty());
            // With no networks left, adding a device is disabled.
            QVERIFY(!j->btAddEquip()->isEnabled());
        }
    }

    // A device whose stored block is damaged opens with the rest: named in one warning, shown
    // in red, pages without editors, never the source of a copy; a copy onto it mends it.
    void damagedDevice()
    {
        const QString fc = lerHex(QFINDTESTDATA("data/fc10_v1.hex"));
        const QString arquivo = pasta.caminho(QStringLiteral("danificado.pjc"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two FC devices with id 410. The first has configs "5C3D4G", which is not all hex; the
        // second carries valid data read from fc10_v1.hex.
        f.write(
            (R"(<?xml version="1.0"?><projeto><redes><rede desc="Simulador" nome="A" dll="libsimulador.so" )"
             R"(configs=""><equips><equip nome="FC" end_string="3" end="3" local="" id="410" v_dados="1" )"
             R"(configs="5C3D4G"/><equip nome="FC" end_string="4" end="4" local="" id="410" v_dados="1" )"
             R"(configs=")" +
             fc + R"("/></equips></rede></redes></projeto>)")
                .toUtf8());
        f.close();

        auto j = janela();
        caixas.limpar();
        caixas.arquivo(arquivo);
        j->btAbrir()->click();
        // A damaged device does not fail the load: there is no error, only one warning.
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList());
        // 'G' is the sixth character of "5C3D4G", so positions in the message count from 1.
        const QString motivo = QStringLiteral("o caractere 'G' na posição 6 de 'configs' não é hexadecimal");
        const QStringList avisos = caixas.textos(Mensagens::Tipo::Aviso);
        QCOMPARE(avisos.size(), 1);
        // The warning names the device by its template's model name, not by the "FC" stored in the
        // file.
        QVERIFY2(avisos[0].endsWith("\nRede 'A': Equipamento 'Controlador de Fancoil FC-10', endereço: 3: " +
                                    motivo),
                 qPrintable(avisos[0]));
        QCOMPARE(j->arquivoProjeto(), arquivo);
        // Opening a project with a damaged device still leaves it unmodified and keeps its file
        // name.
        QVERIFY(!j->projetoModificado());

        const QModelIndex rede = j->modelo()->index(0, 0);
        const QModelIndex ruim = j->modelo()->index(0, 0, rede);
        const QModelIndex bom = j->modelo()->index(1, 0, rede);
        // Only the damaged device's address column changes: it shows the text, the reason as
        // tooltip, and red foreground.
        const QModelIndex endereco = ruim.siblingAtColumn(RedesModel::ColEndereco);
        QCOMPARE(endereco.data().toString(), QStringLiteral("Dados danificados"));
        QCOMPARE(endereco.data(Qt::ToolTipRole).toString(), motivo);
        QCOMPARE(endereco.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(bom.siblingAtColumn(RedesModel::ColEndereco).data().toString(), QStringLiteral("4"));

        // Every page holds the one line, and nothing to edit.
        j->vtRedes()->setCurrentIndex(ruim);
        // Checked so that the loop below tests at least one page.
        QVERIFY(j->paginas()->paginaCount() > 0);
        for (int i = 0; i < j->pcEquip()->count(); ++i) {
            auto *pagina = qobject_cast<QScrollArea *>(j->pcEquip()->widget(i));
            QVERIFY(pagina && pagina->widget());
            const auto filhos = pagina->widget()->findChildren<QWidget *>();
            // Each page's content widget holds exactly one child, the damaged-page label.
            QCOMPARE(filhos.size(), 1);
            auto *linha = qobject_cast<QLabel *>(filhos.first());
            QVERIFY(linha);
            QCOMPARE(linha->text(), EditorPaginas::MsgPaginaDanificada);
        }

        // Never the source of a copy.
        Equipamento *eBom = j->modelo()->equipDe(bom);
        Equipamento *eRuim = j->modelo()->equipDe(ruim);
        const QString dadosBom = eBom->GetDataText();
        // The test owns the returned mime data; dragging from the damaged device is refused with
        // an error, and the good device and the modified flag stay as they were.
        std::unique_ptr<QMimeData> deRuim(j->modelo()->mimeData({ruim}));
        j->vtRedesDragDrop(deRuim.get(), bom);
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList{"Dados do equipamento danificados."});
        QCOMPARE(eBom->GetDataText(), dadosBom);
        QVERIFY(!j->projetoModificado());

        // A copy onto it gives it values again.
        caixas.limpar();
        // A Yes is queued for any question the drop asks before copying.
        caixas.sim();
        std::unique_ptr<QMimeData> deBom(j->modelo()->mimeData({bom}));
        j->vtRedesDragDrop(deBom.get(), ruim);
        // The copy mends the device: it is no longer damaged, it holds the good device's data, the
        // address column shows 3 again, and the project is modified.
        QVERIFY(!eRuim->Danificado());
        QCOMPARE(eRuim->GetDataText(), dadosBom);
        QCOMPARE(endereco.data().toString(), QStringLiteral("3"));
        QVERIFY(j->projetoModificado());
        // The first page no longer has the damaged-page label.
        QVERIFY(j->pcEquip()->widget(0)->findChildren<QLabel *>(QStringLiteral("lbDanificado")).isEmpty());
    }

    void withoutNetworksElement()
    {
        auto j = janela();
        adicionarRede(*j, QStringLiteral("R"));
        QVERIFY(j->projetoModificado());
        caixas.limpar();
        // Only the unsaved-project question is expected here, since no device is modified.
        caixas.sim();
        caixas.arquivo(QFINDTESTDATA("data/sem_redes.pjc"));
        j->btAbrir()->click();
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
        // A file without the networks element loads as an empty project, with no error and not
        // modified, and its name is kept.
        QCOMPARE(j->projeto().Count(), 0);
        QVERIFY(!j->projetoModificado());
        QCOMPARE(j->arquivoProjeto(), QFINDTESTDATA("data/sem_redes.pjc"));
    }
};

TAVIX_GUI_TEST_MAIN(TstProjetoUi, "pt_BR")
#include "tst_projetoui.moc"
