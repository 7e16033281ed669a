// The Modbus plug-in's dialogs, answered by object name as a person would.
#include "ModbusTestKit.h"
#include "TestMain.h"
#include "TituloCabe.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace
{
// Runs `answer` on the modal dialog named `name` (any message box when empty) once it is shown.
void whenShown(const QString &name, std::function<void(QDialog *)> answer)
{
    // Polls every 10 ms from whichever event loop is running, so it keeps firing inside the exec()
    // of the modal dialog that the call under test opens. The timer is heap-allocated because it
    // must outlive this function, and its own lambda frees it.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // An empty name matches only a QMessageBox, and any other name matches only a dialog with
        // exactly that object name; any other modal widget is passed over and polling goes on.
        if (!dialog || (name.isEmpty() ? !qobject_cast<QMessageBox *>(dialog) : dialog->objectName() != name))
            return;
        // Stopped before `answer` runs, because `answer` may start a nested event loop (a click
        // that opens a message box) in which this timer would otherwise fire again.
        timer->stop();
        // deleteLater rather than delete, because this code is still running inside the timer's
        // own timeout signal.
        timer->deleteLater();
        answer(dialog);
        // A check that failed inside `answer` left it open: close it so the test reports, not hangs.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
}

void clickOk(QDialog *dialog)
{
    // Clicks the real Ok button instead of calling accept(), so the dialog's own checks run as
    // they would for a person; the dialog must hold a QDialogButtonBox with an Ok button.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}
} // namespace

class ModbusDialogsTest : public QObject
{
    Q_OBJECT
    ModbusAbi abi;
    QWidget mainWindow;

private Q_SLOTS:
    void initTestCase() { QVERIFY(abi.load()); }

    void configEditedToRtu()
    {
        // The checks below expect 1600 and 250 in the port and timeout fields, and expect 3 and 15
        // to be kept as tentativas and timeout_busca_ms after the switch to RTU.
        ConfigRecord configs(tcpConfig(1600, 250, 3, 15));
        whenShown(QStringLiteral("ModbusConfig"), [](QDialog *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("host"))->text(),
                     QStringLiteral("127.0.0.1"));
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("porta"))->value(), 1600);
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("timeout_ms"))->value(), 250);
            // The data base is shown as hex text, so it is compared as text and not as the spin
            // box value.
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("base_dados"))->text(),
                     QStringLiteral("0x1000"));
            dialog->findChild<QComboBox *>(QStringLiteral("modo"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit *>(QStringLiteral("serial"))->setText(QStringLiteral("/dev/ttyS3"));
            dialog->findChild<QComboBox *>(QStringLiteral("baud"))->setCurrentText(QStringLiteral("9600"));
            dialog->findChild<QComboBox *>(QStringLiteral("paridade"))->setCurrentIndex(0);
            dialog->findChild<QSpinBox *>(QStringLiteral("parada"))->setValue(2);
            // 0x2000 is saved in decimal, which is why the check below looks for base_dados=8192.
            dialog->findChild<QSpinBox *>(QStringLiteral("base_dados"))->setValue(0x2000);
            clickOk(dialog);
        });
        QVERIFY(abi.showConfigDialog(&mainWindow, &configs.record));
        const QByteArray bytes = configs.bytes();
        // One substring check per line, so the order of the keys does not matter; porta,
        // tentativas and timeout_busca_ms were not edited and must survive the mode change.
        for (const char *line :
             {"modbus=1\n", "modo=rtu\n", "serial=/dev/ttyS3\n", "baud=9600\n", "paridade=N\n", "parada=2\n",
              "porta=1600\n", "tentativas=3\n", "timeout_busca_ms=15\n", "base_dados=8192\n"})
            QVERIFY2(bytes.contains(line), bytes.constData());
    }

    void configOfAnotherVersionShowsDefaults()
    {
        const QByteArray old("modbus=9\nhost=10.1.1.1\nporta=9\n");
        ConfigRecord configs(old);
        whenShown(QStringLiteral("ModbusConfig"), [](QDialog *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("host"))->text(),
                     QStringLiteral("127.0.0.1"));
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("porta"))->value(), 1502);
            dialog->reject();
        });
        QVERIFY(!abi.showConfigDialog(&mainWindow, &configs.record));
        QCOMPARE(configs.bytes(), old); // cancelled: untouched
    }

    void emptyHostIsRefused()
    {
        ConfigRecord configs(tcpConfig(1600));
        QString shown;
        whenShown(QStringLiteral("ModbusConfig"), [&shown](QDialog *dialog) {
            // Only blanks, so the host is refused even though the text is not empty.
            dialog->findChild<QLineEdit *>(QStringLiteral("host"))->setText(QStringLiteral("  "));
            // Registered before the click because clickOk opens the warning synchronously and
            // blocks in its exec(); this inner poll answers the warning and lets the click return.
            whenShown(QString(), [&shown](QDialog *box) {
                shown = static_cast<QMessageBox *>(box)->text();
                box->accept();
            });
            clickOk(dialog);
            QVERIFY(dialog->isVisible()); // the dialog stays for a fix
            dialog->findChild<QLineEdit *>(QStringLiteral("host"))->setText(QStringLiteral("localhost"));
            clickOk(dialog);
        });
        QVERIFY(abi.showConfigDialog(&mainWindow, &configs.record));
        QCOMPARE(shown, QStringLiteral("Por favor, digite o endereço do servidor Modbus."));
        QVERIFY(configs.bytes().contains("host=localhost\n"));
    }

    void addressDialog()
    {
        int32_t address = -5;
        whenShown(QStringLiteral("ModbusEndereco"), [](QDialog *dialog) {
            auto *unidade = dialog->findChild<QSpinBox *>(QStringLiteral("unidade"));
            QCOMPARE(unidade->minimum(), 1);
            QCOMPARE(unidade->maximum(), 247);
            unidade->setValue(200);
            clickOk(dialog);
        });
        QVERIFY(abi.showAddressDialog(&mainWindow, &address));
        QCOMPARE(address, 200);
        whenShown(QStringLiteral("ModbusEndereco"), [](QDialog *dialog) { dialog->reject(); });
        address = 9;
        // A rejected dialog returns false and leaves the value as it was, 9.
        QVERIFY(!abi.showAddressDialog(&mainWindow, &address));
        QCOMPARE(address, 9);
    }
    // Each dialog is wide enough for the window manager to show its whole title.
    void titlesFit()
    {
        ConfigRecord configs;
        // Both calls must return false: the dialog is closed without being accepted once the title
        // has been checked.
        QVERIFY(tituloCabeAoAbrir(whenShown, QStringLiteral("ModbusConfig"),
                                  [&] { QVERIFY(!abi.showConfigDialog(&mainWindow, &configs.record)); }));
        int32_t address = 0;
        QVERIFY(tituloCabeAoAbrir(whenShown, QStringLiteral("ModbusEndereco"),
                                  [&] { QVERIFY(!abi.showAddressDialog(&mainWindow, &address)); }));
    }
};

TAVIX_GUI_TEST_MAIN(ModbusDialogsTest, "pt_BR")
#include "tst_modbusdialogs.moc"
