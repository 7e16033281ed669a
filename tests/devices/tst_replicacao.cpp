#include "TestMain.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "devices/Replicacao.h"

#include <limits>

// The passes of a replication where the window cannot reach: addresses at the end of the
// 32-bit range and the quantity cap.
class TestReplicacao : public QObject
{
    Q_OBJECT

    QString fc10;

    static QList<int32_t> executa(Replicacao &r)
    {
        QList<int32_t> enderecos;
        while (!r.terminou())
            if (auto copia = r.proximo()) enderecos << copia->end;
        return enderecos;
    }

private Q_SLOTS:
    void initTestCase()
    {
        fc10 = QFINDTESTDATA("../../data/Equipamentos/FC10_v1.eqp");
        QVERIFY(!fc10.isEmpty());
    }

    // The copy at the last address is made; the pass after it would wrap, so the run stops.
    void lastAddress()
    {
        constexpr int32_t maximo = std::numeric_limits<int32_t>::max();
        Equipamento fonte(fc10);
        Replicacao::Rede rede;
        rede.enderecoExiste = [](int32_t a) { return a == maximo - 2; };
        rede.formatarEndereco = [](int32_t a) { return QString::number(a); };
        Replicacao r(fonte, fc10, 5, true, maximo - 2, rede);
        QCOMPARE(executa(r), (QList<int32_t>{maximo - 1, maximo}));
        QVERIFY(r.enderecosEsgotados());
        QCOMPARE(r.passo(), 3u);
        QCOMPARE(r.resumo(), QStringLiteral("2 cópias criadas; 1 endereços em uso ignorados.\n"
                                            "Não há endereço depois de 2147483647: as demais cópias não "
                                            "foram criadas."));
    }

    void quantityCapped()
    {
        Equipamento fonte(fc10);
        Replicacao r(fonte, fc10, 5000, false, 7, {});
        QCOMPARE(r.quantidade(), Replicacao::QuantidadeMaxima);
        auto copia = r.proximo();
        QVERIFY(copia);
        QVERIFY(!copia->hasAddress); // without addresses the given one is ignored
        QCOMPARE(copia->end, -1);
    }

    // The catalogue's entry is gone from disk since the scan: the run ends with the reason.
    void templateUnreadable()
    {
        Equipamento fonte(fc10);
        Replicacao r(fonte, QStringLiteral("/nao/existe/FC10_v1.eqp"), 3, false, -1, {});
        QVERIFY_THROWS_EXCEPTION(UserError, r.proximo());
        QCOMPARE(r.copias(), 0u);
    }
};

TAVIX_TEST_MAIN(TestReplicacao, "pt_BR")
#include "tst_replicacao.moc"
