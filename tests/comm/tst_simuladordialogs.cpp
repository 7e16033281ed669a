// The simulator's dialogs, answered by object name as a person would.
#include "SimuladorAbi.h"
#include "TestMain.h"
#include "TituloCabe.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace
{
// Runs `answer` on the modal dialog named `name` once it is shown.
void whenShown(const QString &name, std::function<void(QDialog *)> answer)
{
    // The timer has no parent and polls every 10 ms, so it must be started before the call that
    // opens the modal dialog. That dialog's own event loop then fires the timeouts. The timer
    // deletes itself through deleteLater only once it has found the dialog it was waiting for.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // No modal widget, or one with another object name, leaves the timer running for the next
        // tick. Matching by name keeps an unrelated modal from getting this answer.
        if (!dialog || dialog->objectName() != name) return;
        // The timer is stopped before answer runs, so the lambda cannot fire again while answer
        // spins the event loop.
        timer->stop();
        timer->deleteLater();
        answer(dialog);
        // A check that failed inside `answer` left it open: close it so the test reports, not hangs.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
}
} // namespace

class SimuladorDialogsTest : public QObject
{
    Q_OBJECT
    SimuladorAbi abi;
    // The parent passed to the dialogs is never shown. configFromEmptyRecord passes nullptr
    // instead, to open a dialog with no parent.
    QWidget mainWindow;

private Q_SLOTS:
    // A failed load in initTestCase skips every slot, and each slot calls into abi.
    void initTestCase() { QVERIFY(abi.load()); }

    void configAccepted()
    {
        // The record has no busca_ms line, yet accepting writes one, so the dialog adds keys the
        // record lacked.
        ConfigRecord configs(QByteArray("arquivo=a.xml\nbloco=64\nlatencia_ms=5\ntimeout_ms=7\n"));
        whenShown(QStringLiteral("SimuladorConfig"), [](QDialog *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("arquivo"))->text(),
                     QStringLiteral("a.xml"));
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("bloco"))->value(), 64);
            dialog->findChild<QLineEdit *>(QStringLiteral("arquivo"))
                ->setText(QStringLiteral("/tmp/rede b.xml"));
            dialog->findChild<QSpinBox *>(QStringLiteral("bloco"))->setValue(1000);
            dialog->findChild<QSpinBox *>(QStringLiteral("latencia_ms"))->setValue(10);
            dialog->findChild<QSpinBox *>(QStringLiteral("timeout_ms"))->setValue(300);
            dialog->findChild<QSpinBox *>(QStringLiteral("busca_ms"))->setValue(15);
            dialog->accept();
        });
        // Accepting returns true and rewrites the record in the order arquivo, bloco, latencia_ms,
        // timeout_ms, busca_ms.
        QVERIFY(abi.showConfigDialog(&mainWindow, &configs.record));
        QCOMPARE(
            configs.bytes(),
            QByteArray("arquivo=/tmp/rede b.xml\nbloco=1000\nlatencia_ms=10\ntimeout_ms=300\nbusca_ms=15\n"));
    }

    void configCancelled()
    {
        ConfigRecord configs(QByteArray("bloco=64\n"));
        whenShown(QStringLiteral("SimuladorConfig"), [](QDialog *dialog) {
            dialog->findChild<QSpinBox *>(QStringLiteral("bloco"))->setValue(1000);
            dialog->reject();
        });
        // bloco was changed before the reject, but the record must come back byte for byte as it
        // was.
        QVERIFY(!abi.showConfigDialog(&mainWindow, &configs.record));
        QCOMPARE(configs.bytes(), QByteArray("bloco=64\n"));
    }

    void configFromEmptyRecord()
    {
        ConfigRecord configs;
        whenShown(QStringLiteral("SimuladorConfig"), [](QDialog *dialog) { dialog->accept(); });
        // Accepting an untouched dialog over an empty record gives the defaults compared below.
        QVERIFY(abi.showConfigDialog(nullptr, &configs.record));
        QCOMPARE(
            configs.bytes(),
            QByteArray("arquivo=simulador.xml\nbloco=256\nlatencia_ms=0\ntimeout_ms=200\nbusca_ms=20\n"));
    }

    void address_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("stored");
        QTest::newRow("accepted") << 17 << true << 17;
        // 300 is above the box's maximum, and QSpinBox clamps it to 247, which is the value
        // stored.
        QTest::newRow("aboveRange") << 300 << true << 247;
        // -5 is the value address starts with, so a rejected dialog must leave it unchanged.
        QTest::newRow("cancelled") << 17 << false << -5;
    }
    void address()
    {
        QFETCH(int, typed);
        QFETCH(bool, accept);
        QFETCH(int, stored);
        int32_t address = -5;
        whenShown(QStringLiteral("SimuladorEndereco"), [typed, accept](QDialog *dialog) {
            auto *box = dialog->findChild<QSpinBox *>(QStringLiteral("endereco"));
            QCOMPARE(box->minimum(), 1);
            QCOMPARE(box->maximum(), 247);
            box->setValue(typed);
            accept ? dialog->accept() : dialog->reject();
        });
        QCOMPARE(abi.showAddressDialog(&mainWindow, &address), accept);
        QCOMPARE(address, stored);
    }
    // Each dialog is wide enough for the window manager to show its whole title.
    void titlesFit()
    {
        ConfigRecord configs;
        // tituloCabeAoAbrir gets whenShown and the name, so it can answer the dialog, plus a
        // lambda that opens it. The opener expects false, so the dialog is not accepted there.
        QVERIFY(tituloCabeAoAbrir(whenShown, QStringLiteral("SimuladorConfig"),
                                  [&] { QVERIFY(!abi.showConfigDialog(&mainWindow, &configs.record)); }));
        int32_t address = 0;
        QVERIFY(tituloCabeAoAbrir(whenShown, QStringLiteral("SimuladorEndereco"),
                                  [&] { QVERIFY(!abi.showAddressDialog(&mainWindow, &address)); }));
    }
};

TAVIX_GUI_TEST_MAIN(SimuladorDialogsTest, "pt_BR")
#include "tst_simuladordialogs.moc"
