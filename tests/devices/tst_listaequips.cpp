#include "TestMain.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"

// The ordered device list and its ownership rules.
class TestListaEquips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removeAndReplace()
    {
        ListaEquips list;
        auto *a = new Equipamento, *b = new Equipamento, *c = new Equipamento;
        list.Add(a);
        list.Add(b);
        list.Add(c);
        auto replacement = std::make_unique<Equipamento>();
        list.Replace(b, replacement.get());
        QCOMPARE(list.At(1), replacement.get());
        replacement.release();
        delete b; // taken out, not destroyed by the list
        Equipamento stranger;
        list.Replace(&stranger, a);
        QCOMPARE(list.Count(), 3u);
        QCOMPARE(list.At(0), a);
        const std::unique_ptr<Equipamento> removed(list.At(1)); // Remove does not destroy it
        list.Remove(removed.get());
        QCOMPARE(list.Count(), 2u);
        QCOMPARE(list.At(1), c);
        QCOMPARE(list.IndexOf(c), 1);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.At(2));
        list.Remove(&stranger);
        QCOMPARE(list.Count(), 2u);
    }

    // A borrowing list is emptied before it goes; the devices stay alive.
    void clearBorrows()
    {
        Equipamento a, b;
        {
            ListaEquips borrowed;
            borrowed.Add(&a);
            borrowed.Add(&b);
            borrowed.Clear();
        }
        a.SetAddress(3);
        QVERIFY(a.hasAddress);
    }
};

TAVIX_TEST_MAIN(TestListaEquips, "pt_BR")
#include "tst_listaequips.moc"
