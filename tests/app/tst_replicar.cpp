// "Replicar..." through the main window with the simulator plug-in: addresses in use skipped,
// increments, the copies' location and address text, cancelling and a missing template.
#include "RedeFixture.h"
#include "TestMain.h"
#include "app/PainelCabecalho.h"
#include "devices/Equipamento.h"
#include "dialogs/TJanelaProgresso.h"
#include "dialogs/TJanelaReplicar.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QCheckBox>
#include <QMenu>
#include <QThread>

using namespace AppFixture;
using namespace RedeFixture;

namespace
{
const QString FC10 = QStringLiteral("Controlador de Fancoil FC-10");

Roteiro::Passo replicar(int quantidade, bool enderecos)
{
    return [quantidade, enderecos](QWidget *w) {
        auto *janela = qobject_cast<TJanelaReplicar *>(w);
        QVERIFY(janela);
        janela->seQuantidade()->setValue(quantidade);
        janela->cbEnd()->setChecked(enderecos);
        janela->btOk()->click();
    };
}

Var::Variavel *variavel(const Equipamento &e, const QString &descricao)
{
    for (uint32_t g = 0; g < e.GetGroupCount(); ++g)
        for (const auto &v : e.GetGroup(g).vars)
            if (v->GetDescricao() == descricao) return v.get();
    return nullptr;
}
} // namespace

class TstReplicar : public QObject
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

    // A network with the source at `fonte` (its "Endereço na rede" 5, local "Sala 7") and other
    // devices at `outros`; the source's node is focused and the project unmodified.
    static QModelIndex preparar(TMainForm &j, int fonte, const QList<int> &outros)
    {
        const QModelIndex rede = adicionarRede(j, QStringLiteral("R"));
        if (!rede.isValid()) return {};
        for (int end : outros) {
            j.vtRedes()->setCurrentIndex(rede);
            adicionarEquip(j, FC10, end);
        }
        j.vtRedes()->setCurrentIndex(rede);
        const QModelIndex node = adicionarEquip(j, FC10, fonte);
        Equipamento *e = j.modelo()->equipDe(node);
        if (!e) return {};
        e->local = QStringLiteral("Sala 7");
        variavel(*e, QStringLiteral("Endereço na rede"))->SetValueAsString(QStringLiteral("5"));
        variavel(*e, QStringLiteral("Gateway"))->SetValueAsString(QStringLiteral("10.1.1.1"));
        j.SetProjetoModificado(false);
        return node;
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

    void copies_data()
    {
        QTest::addColumn<bool>("enderecos");
        QTest::addColumn<int>("primeiro");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QList<int>>("outros");
        QTest::addColumn<QList<int>>("esperados");   // the copies' addresses, -1 for none
        QTest::addColumn<QList<int>>("incrementos"); // added to the source's value
        QTest::addColumn<QString>("resumo");
        // The source sits at 10 and is the network's last device before the copies.
        QTest::newRow("firstInUse") << true << 10 << 3 << QList<int>{} << QList<int>{11, 12}
                                    << QList<int>{2, 3} << "2 cópias criadas; 1 endereços em uso ignorados.";
        QTest::newRow("gapInUse") << true << 11 << 3 << QList<int>{12} << QList<int>{11, 13}
                                  << QList<int>{1, 3} << "2 cópias criadas; 1 endereços em uso ignorados.";
        QTest::newRow("withoutAddresses")
            << false << 0 << 3 << QList<int>{} << QList<int>{-1, -1, -1} << QList<int>{1, 2, 3}
            << "3 cópias criadas; 0 endereços em uso ignorados.";
    }
    void copies()
    {
        QFETCH(bool, enderecos);
        QFETCH(int, primeiro);
        QFETCH(int, quantidade);
        QFETCH(QList<int>, outros);
        QFETCH(QList<int>, esperados);
        QFETCH(QList<int>, incrementos);
        QFETCH(QString, resumo);

        auto j = janela();
        const QModelIndex node = preparar(*j, 10, outros);
        QVERIFY(node.isValid());
        Rede *rede = j->modelo()->redeDe(node);
        const int antes = int(rede->equips.Count());
        Roteiro r;
        r << replicar(quantidade, enderecos);
        if (enderecos) r << endereco(primeiro);
        j->menuEquip().miReplicarEquip->trigger();
        QVERIFY(r.terminou());

        QCOMPARE(caixas.textos(Mensagens::Tipo::Informacao), QStringList{resumo});
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
        QCOMPARE(int(rede->equips.Count()), antes + esperados.size());
        QCOMPARE(j->modelo()->rowCount(node.parent()), antes + esperados.size());
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        const Equipamento *fonte = rede->equips.At(uint32_t(antes - 1));
        for (int i = 0; i < esperados.size(); ++i) {
            const Equipamento *c = rede->equips.At(uint32_t(antes + i));
            QCOMPARE(c->end, esperados[i]);
            QCOMPARE(c->hasAddress, esperados[i] != -1);
            QCOMPARE(c->end_string, esperados[i] == -1 ? QString() : QString::number(esperados[i]));
            QCOMPARE(c->local, QStringLiteral("Sala 7"));
            QVERIFY(!c->modified);
            QCOMPARE(variavel(*c, QStringLiteral("Endereço na rede"))->GetValueAsString(),
                     QString::number(5 + incrementos[i]));
            // Marked incr_on_copy: the IP counts up; the gateway is not marked and stays.
            // 192.168.0.100 as its number.
            QCOMPARE(variavel(*c, QStringLiteral("Endereço IP"))->GetValueAsString(),
                     QString::number(3232235620u + uint32_t(incrementos[i])));
            QCOMPARE(variavel(*c, QStringLiteral("Gateway"))->GetValueAsString(),
                     variavel(*fonte, QStringLiteral("Gateway"))->GetValueAsString());
            QCOMPARE(j->modelo()->index(antes + i, 0, node.parent()).data().toString(), fonte->nome_equip);
        }
        QVERIFY(j->vtRedes()->isExpanded(node.parent()));
        // Unchanged source, the gateway as it was set.
        QCOMPARE(variavel(*fonte, QStringLiteral("Gateway"))->GetValueAsString(),
                 QStringLiteral("167837953"));
        QCOMPARE(variavel(*fonte, QStringLiteral("Endereço na rede"))->GetValueAsString(),
                 QStringLiteral("5"));
        j->SetProjetoModificado(false);
    }

    // Cancelling the quantity or the address dialog creates nothing and changes nothing.
    void cancelled_data()
    {
        QTest::addColumn<bool>("noEndereco");
        QTest::newRow("quantityDialog") << false;
        QTest::newRow("addressDialog") << true;
    }
    void cancelled()
    {
        QFETCH(bool, noEndereco);
        auto j = janela();
        const QModelIndex node = preparar(*j, 10, {});
        Roteiro r;
        if (noEndereco)
            r << replicar(3, true) << cancelar();
        else
            r << cancelar();
        j->menuEquip().miReplicarEquip->trigger();
        QVERIFY(r.terminou());
        QCOMPARE(j->modelo()->rowCount(node.parent()), 1);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        QVERIFY(caixas.pedidos.isEmpty());
    }

    // "Cancelar" in the progress dialog stops the run; the copies made so far stay.
    void cancelProgress()
    {
        auto j = janela();
        const QModelIndex node = preparar(*j, 10, {});
        Roteiro r;
        r << replicar(1000, false);
        // Cancelled while the first copy goes in, however fast copies are made; that step
        // outlasts the dialog's slice, so no other step runs in it.
        bool cancelado = false;
        QObject::connect(j->modelo(), &QAbstractItemModel::rowsInserted, j.get(), [&] {
            auto *p = qobject_cast<TJanelaProgresso *>(QApplication::activeModalWidget());
            if (cancelado || !p) return;
            cancelado = true;
            p->btCancelar()->click();
            QThread::msleep(TJanelaProgresso::FatiaMs + 5);
        });
        j->menuEquip().miReplicarEquip->trigger();
        QVERIFY(r.terminou());
        QVERIFY(cancelado);
        const int copias = j->modelo()->rowCount(node.parent()) - 1;
        QCOMPARE(copias, 1);
        QCOMPARE(caixas.textos(Mensagens::Tipo::Informacao),
                 QStringList{QStringLiteral("%1 cópias criadas; 0 endereços em uso ignorados.").arg(copias)});
        QCOMPARE(j->pfRedes()->texto(), copias > 0 ? QStringLiteral("Redes*") : QStringLiteral("Redes"));
    }

    // A source whose model and version left the catalogue: nothing is asked or created.
    void withoutTemplate()
    {
        auto j = janela();
        const QModelIndex node = preparar(*j, 10, {});
        j->modelo()->equipDe(node)->v_dados = 77;
        j->menuEquip().miReplicarEquip->trigger();
        QCOMPARE(
            caixas.textos(Mensagens::Tipo::Erro),
            QStringList{
                QStringLiteral("Não há template para '%1' (versão 77): nenhuma cópia criada.").arg(FC10)});
        QCOMPARE(j->modelo()->rowCount(node.parent()), 1);
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
    }

    // A source whose stored data was damaged holds defaults, not its values: nothing is copied.
    void damagedSource()
    {
        auto j = janela();
        const QModelIndex node = preparar(*j, 10, {});
        j->modelo()->equipDe(node)->MarcarDanificado(QStringLiteral("Bloco de dados vazio"), QString());
        j->menuEquip().miReplicarEquip->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList{Equipamento::MsgDanificado});
        QCOMPARE(j->modelo()->rowCount(node.parent()), 1);
        QVERIFY(!j->projetoModificado());
    }
};

TAVIX_GUI_TEST_MAIN(TstReplicar, "pt_BR")
#include "tst_replicar.moc"
