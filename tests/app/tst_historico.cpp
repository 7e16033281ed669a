// Verify after write, the history of blocks written, and the comparison with the devices, end to
// end through the simulator's demonstration network.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/RedesView.h"
#include "common/Configuracoes.h"
#include "devices/Equipamento.h"
#include "devices/Historico.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaComparacao.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "dialogs/TJanelaHistorico.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/Variavel.h"
#include "project/Rede.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

using namespace AppFixture;

namespace
{
const QString FC10 = QStringLiteral("Controlador de Fancoil FC-10");
const QString CC400 = QStringLiteral("Controlador de Climatização CC-400");

// Waits for the run to end, keeps each row's status and clicks OK.
Roteiro::Passo operacoes(QStringList *status)
{
    // Same polling step as the commands test: every 5 ms it waits for OK to be enabled, then
    // copies each row's status into the list, replacing what was there, and clicks OK.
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

QString texto(const Equipamento *e, int grupo, int var)
{
    return e->GetGroup(uint32_t(grupo)).vars.at(size_t(var))->GetValueAsString();
}
} // namespace

// The tests share helpers that read a device into a fresh window (lerEquip), edit and write it
// (editarEEscrever) and then disconnect and clear every modified flag (fechar). init restores the
// simulation file and removes both the history path and the settings file, so verification and
// history start at their defaults.
class TestHistorico : public QObject
{
    Q_OBJECT
    Pasta pasta;
    Caixas caixas;
    // The simulation file before any test, written back by init because alterarSimulacao and
    // writes change it.
    QByteArray simulacaoOriginal;

    QString simulacao() const { return pasta.caminho(QStringLiteral("Interfaces/simulador.xml")); }
    // History location used while the project has no file, which is the case for every window here
    // until "Salvar como".
    QString historico() const { return pasta.caminho(QStringLiteral("historico")); }

    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    QModelIndex adicionarRede(TMainForm &j)
    {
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
        if (!r.terminou()) return {};
        return j.modelo()->index(j.modelo()->rowCount() - 1, 0);
    }

    QModelIndex adicionarEquip(TMainForm &j, const QString &modelo, const QString &firmware, int end)
    {
        Roteiro r;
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
        return j.focado();
    }

    // Changes the `equip` element of an address in the simulation file (before connecting).
    void alterarSimulacao(int end, const std::function<QString(QString)> &f)
    {
        QFile in(simulacao());
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(in.readAll());
        in.close();
        // Matches from `<equip end="N"` to the end of its line; the closing quote keeps end 1 from
        // matching end="10". The element must fit on one line, otherwise QVERIFY fails.
        const QRegularExpression re(QStringLiteral("<equip end=\"%1\"[^\\n]*").arg(end));
        const auto m = re.match(xml);
        QVERIFY(m.hasMatch());
        xml.replace(m.capturedStart(), m.capturedLength(), f(m.captured()));
        QFile out(simulacao());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(xml.toUtf8());
    }

    // Runs a menu command that opens the operations dialog; the rows' statuses.
    QStringList rodar(QAction *acao)
    {
        QStringList status;
        Roteiro rot;
        rot << operacoes(&status);
        acao->trigger();
        // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda; on
        // failure the statuses gathered so far are still returned.
        [&] { QVERIFY(rot.terminou()); }();
        return status;
    }

    void conectar(TMainForm &j, const QModelIndex &rede)
    {
        j.vtRedes()->setCurrentIndex(rede);
        // miConectar toggles, so the same helper connects and, in fechar, disconnects.
        j.menuRede().miConectar->trigger();
    }

    // A device of the demonstration network, read into the project.
    struct Lido {
        // Owns the window; the indexes and the network pointer are valid only while it lives.
        std::unique_ptr<TMainForm> j;
        QModelIndex rede;
        QModelIndex equip;
        Rede *r = nullptr;
    };
    Lido lerEquip(const QString &modelo, const QString &firmware, int end)
    {
        Lido l;
        l.j = janela();
        l.rede = adicionarRede(*l.j);
        l.equip = adicionarEquip(*l.j, modelo, firmware, end);
        l.r = l.j->GetRede(l.rede);
        conectar(*l.j, l.rede);
        l.j->vtRedes()->setCurrentIndex(l.equip);
        const QStringList s = rodar(l.j->menuEquip().miLerEquip);
        // Only warns, so the caller's own checks show the failure.
        if (s != QStringList{QStringLiteral("Concluído")}) qWarning() << s;
        return l;
    }

    // Edits the first value of the focused device and writes it; the row's status.
    QString editarEEscrever(Lido &l, const QString &valor)
    {
        Equipamento *e = l.j->modelo()->equipDe(l.equip);
        e->GetGroup(0).vars.at(0)->SetValueAsString(valor);
        e->modified = true;
        // Makes the tree show the edit, as a user's edit would.
        l.j->equipModificado(e);
        l.j->vtRedes()->setCurrentIndex(l.equip);
        const QStringList s = rodar(l.j->menuEquip().miEscreverEquip);
        // The first row's status, or an empty string when the dialog listed no row.
        return s.value(0);
    }

    void fechar(Lido &l)
    {
        conectar(*l.j, l.rede);
        l.j->SetProjetoModificado(false);
        // Each device's flag is cleared as well as the project's, so the window closes on a state
        // with nothing unwritten.
        for (uint32_t i = 0; i < l.r->equips.Count(); ++i)
            l.r->equips.At(i)->modified = false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta.preparar({}));
        QFile f(simulacao());
        QVERIFY(f.open(QIODevice::ReadOnly));
        simulacaoOriginal = f.readAll();
        caixas.instalar();
    }
    void init()
    {
        caixas.limpar();
        QFile f(simulacao());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(simulacaoOriginal);
        f.close();
        // A file and a folder are both removed: historicoImpossivel leaves a plain file at this
        // path, other tests a folder.
        QFile::remove(historico());
        QDir(historico()).removeRecursively();
        // Removing the settings file restores the defaults, which verificacao relies on
        // (verification on).
        QFile::remove(Configuracoes::Caminho());
    }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    // A byte the device stored wrongly fails the write with its number; verification off lets it pass.
    void verificacao_data()
    {
        QTest::addColumn<bool>("verificar");
        QTest::addColumn<QString>("corrompido");
        QTest::addColumn<QString>("status");
        QTest::newRow("sound") << true << QString() << QStringLiteral("Concluído");
        QTest::newRow("corrupted") << true << QStringLiteral("5")
                                   << QStringLiteral("Verificação falhou: byte 5 difere");
        QTest::newRow("lastByte") << true << QStringLiteral("127")
                                  << QStringLiteral("Verificação falhou: byte 127 difere");
        // Same corruption with verification off: the write is reported as done.
        QTest::newRow("off") << false << QStringLiteral("5") << QStringLiteral("Concluído");
    }
    void verificacao()
    {
        QFETCH(bool, verificar);
        QFETCH(QString, corrompido);
        QFETCH(QString, status);
        // The default, from a missing settings file, is verification on.
        QVERIFY(Configuracoes::VerificarEscrita());
        QVERIFY(Configuracoes::SetVerificarEscrita(verificar));
        QCOMPARE(Configuracoes::VerificarEscrita(), verificar);
        if (!corrompido.isEmpty())
            alterarSimulacao(1, [&](QString e) {
                return e.replace(QStringLiteral("<equip end=\"1\""),
                                 QStringLiteral("<equip end=\"1\" corrompe_escrita=\"%1\"").arg(corrompido));
            });
        Lido l = lerEquip(FC10, QStringLiteral("2.04"), 1);
        QCOMPARE(editarEEscrever(l, QStringLiteral("Editado")), status);
        Equipamento *e = l.j->modelo()->equipDe(l.equip);
        // A failed write leaves the device modified and its last operation marked failed; a
        // successful one clears both.
        QCOMPARE(e->modified, status != QStringLiteral("Concluído"));
        QCOMPARE(e->lastOperationOk, status == QStringLiteral("Concluído"));
        fechar(l);
    }

    // A write keeps the block before it and the block written; restoring the older one takes the
    // project's device back and marks it modified.
    void historicoDeEscrita()
    {
        Lido l = lerEquip(FC10, QStringLiteral("2.04"), 1);
        Equipamento *e = l.j->modelo()->equipDe(l.equip);
        const QString antes = e->GetDataText();
        QCOMPARE(editarEEscrever(l, QStringLiteral("Editado")), QStringLiteral("Concluído"));
        e = l.j->modelo()->equipDe(l.equip);
        const QString depois = e->GetDataText();
        // Entries for network "Demo", address 1: the block read before writing and the block
        // written, in that order.
        const auto entradas = Historico::Listar(historico(), QStringLiteral("Demo"), 1);
        QCOMPARE(entradas.size(), 2);
        QCOMPARE(QDir(historico()).entryList(QDir::Files).size(), 2);
        QCOMPARE(entradas[0].evento, Historico::EventoAntes);
        // The stored bytes as uppercase hex equal GetDataText, which is how blocks are compared
        // here.
        QCOMPARE(QString::fromLatin1(entradas[0].dados.toHex().toUpper()), antes);
        QCOMPARE(entradas[1].evento, Historico::EventoDepois);
        QCOMPARE(QString::fromLatin1(entradas[1].dados.toHex().toUpper()), depois);
        // Each entry keeps the template id and data version, here 410 and 1 for the FC-10 at
        // firmware 2.04.
        QCOMPARE(entradas[1].id_equip, 410u);
        QCOMPARE(entradas[1].v_dados, 1u);
        // History file names hold only letters, digits, underscores and hyphens, plus ".hist".
        for (const QString &nome : QDir(historico()).entryList(QDir::Files))
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+\\.hist$")).match(nome).hasMatch(),
                     qPrintable(nome));

        // "Histórico..." lists newest first; restoring the block before the write.
        int linhas = 0;
        {
            Roteiro rot;
            rot << [&](QWidget *w) {
                auto *janela = qobject_cast<TJanelaHistorico *>(w);
                QVERIFY(janela);
                linhas = janela->tabela()->rowCount();
                // Newest first: row 0 is the block written, row 1 the block before it; restore
                // stays disabled until a row is selected.
                QCOMPARE(janela->tabela()->item(1, 1)->text(), Historico::EventoAntes);
                QVERIFY(!janela->btRestaurar()->isEnabled());
                janela->tabela()->selectRow(1);
                janela->btRestaurar()->click();
            };
            l.j->vtRedes()->setCurrentIndex(l.equip);
            l.j->menuEquip().miHistoricoEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(linhas, 2);
        e = l.j->modelo()->equipDe(l.equip);
        // The value read before the edit is back, and the device is marked modified because the
        // restored block is not on the device yet.
        QCOMPARE(texto(e, 0, 0), QStringLiteral("FC-10 Sala 1"));
        QCOMPARE(e->GetDataText(), antes);
        QVERIFY(e->modified);
        fechar(l);
    }

    // A history that cannot be written fails the device before anything reaches it.
    void historicoImpossivel()
    {
        // A plain file where the history folder should go, so the folder cannot be created.
        QFile bloqueio(historico());
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        Lido l = lerEquip(FC10, QStringLiteral("2.04"), 1);
        const QString antes = l.j->modelo()->equipDe(l.equip)->GetDataText();
        const QString status = editarEEscrever(l, QStringLiteral("Editado"));
        QVERIFY2(status.startsWith(QStringLiteral("Impossível criar a pasta do histórico")),
                 qPrintable(status));
        // Read the device again: it still holds its old block.
        l.j->modelo()->equipDe(l.equip)->modified = false;
        QCOMPARE(rodar(l.j->menuEquip().miLerEquip), QStringList{QStringLiteral("Concluído")});
        // The device still holds the block read first: the failed history stopped the write before
        // any data was sent.
        QCOMPARE(l.j->modelo()->equipDe(l.equip)->GetDataText(), antes);

        // Turned off, the write goes through.
        QVERIFY(Configuracoes::SetHistorico(false));
        QCOMPARE(editarEEscrever(l, QStringLiteral("Editado")), QStringLiteral("Concluído"));
        fechar(l);
        QFile::remove(historico());
    }

    // The device runs data version 4 and the project version 3: the block kept before the write is
    // a version 4 block, and restoring it converts it (the conversion log is shown).
    void restaurarOutraVersao()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        const QModelIndex equip = adicionarEquip(*j, CC400, QStringLiteral("3.10"), 4);
        conectar(*j, rede);
        j->vtRedes()->setCurrentIndex(equip);
        // Marked modified without an edit, so the write has something to send.
        j->modelo()->equipDe(equip)->modified = true;
        QCOMPARE(rodar(j->menuEquip().miEscreverEquip), QStringList{QStringLiteral("Concluído")});
        const auto entradas = Historico::Listar(historico(), QStringLiteral("Demo"), 4);
        QCOMPARE(entradas.size(), 2);
        // Both entries carry the device's data version 4, not the project's 3.
        QCOMPARE(entradas[0].v_dados, 4u);
        QCOMPARE(entradas[1].v_dados, 4u);

        bool conversao = false;
        {
            Roteiro rot;
            rot << [](QWidget *w) {
                auto *janela = qobject_cast<TJanelaHistorico *>(w);
                QVERIFY(janela);
                janela->tabela()->selectRow(1);
                janela->btRestaurar()->click();
            } << [&](QWidget *w) {
                conversao = w->objectName() == QStringLiteral("TJanelaConversao");
                qobject_cast<QDialog *>(w)->accept();
            };
            j->vtRedes()->setCurrentIndex(equip);
            j->menuEquip().miHistoricoEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QVERIFY(conversao);
        Equipamento *e = j->modelo()->equipDe(equip);
        // After conversion the device is back to data version 3 and its first value is the one the
        // block held.
        QCOMPARE(e->v_dados, 3u);
        QCOMPARE(texto(e, 0, 0), QStringLiteral("CC-400"));
        QVERIFY(e->modified);
        conectar(*j, rede);
        e->modified = false;
        j->SetProjetoModificado(false);
    }

    // "Salvar como" copies the history to the new name; the old project keeps its own.
    void historicoSegueSalvarComo()
    {
        Lido l = lerEquip(FC10, QStringLiteral("2.04"), 1);
        const QString a = pasta.caminho(QStringLiteral("a.pjc"));
        const QString b = pasta.caminho(QStringLiteral("b.pjc"));
        // Queues a as the answer to the save-file dialog.
        caixas.arquivo(a);
        l.j->btSalvarComo()->click();
        QCOMPARE(l.j->arquivoProjeto(), a);
        QCOMPARE(editarEEscrever(l, QStringLiteral("Editado")), QStringLiteral("Concluído"));
        QCOMPARE(QDir(Historico::Pasta(a)).entryList(QDir::Files).size(), 2);
        // After the write the history sits in a's folder; the untitled project's folder was never
        // created.
        QVERIFY(!QDir(historico()).exists());
        caixas.arquivo(b);
        l.j->btSalvarComo()->click();
        QCOMPARE(l.j->arquivoProjeto(), b);
        // Saving as b copies a's history files, file names unchanged, into b's own folder.
        QCOMPARE(QDir(Historico::Pasta(b)).entryList(QDir::Files),
                 QDir(Historico::Pasta(a)).entryList(QDir::Files));
        // A project's history folder is its file's name with ".historico" instead of ".pjc", in
        // the same folder.
        QCOMPARE(Historico::Pasta(b), pasta.caminho(QStringLiteral("b.historico")));
        fechar(l);
    }

    // One value changed on the device: exactly that row; "Usar valor do equipamento" takes it.
    void compararEquip()
    {
        {
            Lido l = lerEquip(FC10, QStringLiteral("2.04"), 1);
            Equipamento *e = l.j->modelo()->equipDe(l.equip);
            // The edited block is taken from a first window and written into the simulation as
            // what address 1 holds, so the device differs from the template in this one value.
            e->GetGroup(0).vars.at(0)->SetValueAsString(QStringLiteral("No equipamento"));
            const QString dados = e->GetDataText();
            fechar(l);
            alterarSimulacao(1, [&](QString t) {
                // Replaces the dados attribute on address 1's line only, since alterarSimulacao
                // passes just that line.
                return t.replace(QRegularExpression(QStringLiteral(" dados=\"[0-9A-Fa-f ]*\"")),
                                 QStringLiteral(" dados=\"%1\"").arg(dados));
            });
        }
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        const QModelIndex equip = adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        caixas.limpar();
        conectar(*j, rede);
        QVERIFY2(caixas.pedidos.isEmpty(), qPrintable(caixas.pedidos.value(0).texto));
        j->vtRedes()->setCurrentIndex(equip);
        QCOMPARE(rodar(j->menuEquip().miLerEquip), QStringList{QStringLiteral("Concluído")});
        Equipamento *e = j->modelo()->equipDe(equip);
        e->GetGroup(0).vars.at(0)->SetValueAsString(QStringLiteral("No projeto"));
        // The project value differs from the device's, but the flag is cleared so that "Usar"
        // setting it can be checked.
        e->modified = false;
        const QString nome = e->GetGroup(0).vars.at(0)->GetDescricao();

        QStringList status;
        QStringList linha;
        bool marcado = false;
        {
            Roteiro rot;
            // Two dialogs: the operations run first, then the comparison table.
            rot << operacoes(&status) << [&](QWidget *w) {
                auto *janela = qobject_cast<TJanelaComparacao *>(w);
                QVERIFY(janela);
                QCOMPARE(janela->tabela()->rowCount(), 1);
                // Collects the columns before the "Usar" column; columns 1 to 3 are the variable's
                // name, the project value and the device value.
                for (int c = 0; c < TJanelaComparacao::ColUsar; ++c)
                    linha << janela->tabela()->item(0, c)->text();
                janela->btUsar(0)->click();
                // The button disables itself once used, and the device is marked modified at once,
                // before the dialog closes.
                QVERIFY(!janela->btUsar(0)->isEnabled());
                marcado = j->modelo()->equipDe(equip)->modified;
                janela->btFechar()->click();
            };
            j->menuEquip().miCompararEquip->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(status, QStringList{QStringLiteral("Concluído")});
        QCOMPARE(linha.mid(1, 3),
                 (QStringList{nome, QStringLiteral("No projeto"), QStringLiteral("No equipamento")}));
        QVERIFY(marcado);
        e = j->modelo()->equipDe(equip);
        QCOMPARE(texto(e, 0, 0), QStringLiteral("No equipamento"));
        QVERIFY(e->modified);

        // Now equal: a message, no table, nothing marked.
        e->modified = false;
        caixas.limpar();
        // Equal now: an information message and no comparison table, as rodar answers only the
        // operations dialog.
        QCOMPARE(rodar(j->menuEquip().miCompararEquip), QStringList{QStringLiteral("Concluído")});
        QCOMPARE(caixas.textos(Mensagens::Tipo::Informacao),
                 QStringList{QStringLiteral("O equipamento está igual ao projeto.")});
        QVERIFY(!j->modelo()->equipDe(equip)->modified);
        conectar(*j, rede);
        j->SetProjetoModificado(false);
    }

    // The network: an equal device, one that differs, and one that does not answer.
    void compararRede()
    {
        auto j = janela();
        const QModelIndex rede = adicionarRede(*j);
        adicionarEquip(*j, FC10, QStringLiteral("2.04"), 1);
        adicionarEquip(*j, FC10, QStringLiteral("2.04"), 2);
        // Addresses 1 and 2 answer, address 7 does not, giving the three outcomes checked below.
        adicionarEquip(*j, FC10, QStringLiteral("2.04"), 7);
        Rede *r = j->GetRede(rede);
        conectar(*j, rede);
        j->vtRedes()->setCurrentIndex(rede);
        rodar(j->menuRede().miLerRede);
        // After the read, only device 2's first value is changed, so it differs from its device in
        // exactly one value.
        r->equips.At(1)->GetGroup(0).vars.at(0)->SetValueAsString(QStringLiteral("Outro"));
        for (uint32_t i = 0; i < r->equips.Count(); ++i)
            r->equips.At(i)->modified = false;

        QStringList resultado;
        {
            Roteiro rot;
            QStringList status;
            rot << operacoes(&status) << [&](QWidget *w) {
                auto *janela = qobject_cast<TJanelaComparacaoRede *>(w);
                QVERIFY(janela);
                for (int i = 0; i < janela->tabela()->rowCount(); ++i)
                    resultado << janela->tabela()->item(i, 1)->text();
                janela->btFechar()->click();
            };
            j->menuRede().miCompararRede->trigger();
            QVERIFY(rot.terminou());
        }
        QCOMPARE(resultado, (QStringList{QStringLiteral("Igual"), QStringLiteral("Difere em 1 valor(es)"),
                                         QStringLiteral("Falhou: Impossível ler informações!")}));
        // Comparing marks no device modified, even the one that differs.
        for (uint32_t i = 0; i < r->equips.Count(); ++i)
            QVERIFY(!r->equips.At(i)->modified);
        conectar(*j, rede);
        j->SetProjetoModificado(false);
    }
};

// Runs under the pt_BR locale that the Portuguese messages compared above rely on.
TAVIX_GUI_TEST_MAIN(TestHistorico, "pt_BR")
#include "tst_historico.moc"
