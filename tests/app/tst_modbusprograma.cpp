// The "Modbus" interface in the program: the main window loads it beside the simulator plug-in,
// a network of it is added, configured through its own dialog, connected to the device simulator
// and talks to the simulated devices through the program's interface handle.
#include "AppFixture.h"
#include "ModbusTestKit.h"
#include "TestMain.h"
#include "app/RedesView.h"
#include "comm/CommHandle.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "project/Rede.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

using namespace AppFixture;

// Each slot builds its own main window. The fixture members live for the whole run: pasta is
// prepared once in initTestCase, caixas is installed once and cleared before each slot, and home
// keeps the files the simulator works on.
class TstModbusPrograma : public QObject
{
    Q_OBJECT

    Pasta pasta;
    Caixas caixas;
    // Temporary directory, removed with the test object, that holds the writable copy of the
    // simulator's data file used by connectedToSimulator.
    QTemporaryDir home;

    // Gives a fresh window built with the test options; the window closes when the returned
    // pointer goes out of scope, and connectedToSimulator relies on this to close it before
    // stopping the simulator.
    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }

    // Adds a "Modbus" network through "Adicionar rede" and points it at `port` through "Configurar rede".
    QModelIndex redeModbus(TMainForm &j, quint16 port)
    {
        // The script answers dialogs in order: the add-network dialog first, then the plug-in's
        // configuration dialog opened by miConfigRedeClick.
        Roteiro r;
        r << [](QWidget *w) {
            auto *d = qobject_cast<TJanelaAddEditRede *>(w);
            QVERIFY(d);
            QStringList textos;
            for (int i = 0; i < d->cbInterface()->count(); ++i)
                textos << d->cbInterface()->itemText(i);
            // Modbus is listed before Simulador, so index 0 picks the plug-in that initTestCase
            // copied in; the comparison also shows that it was loaded.
            QCOMPARE(textos, (QStringList{QStringLiteral("Modbus"), QStringLiteral("Simulador")}));
            d->cbInterface()->setCurrentIndex(0);
            d->edDesc()->setText(QStringLiteral("Casa de máquinas"));
            d->btOk()->click();
        };
        r << [port](QWidget *w) {
            // The configuration dialog belongs to the plug-in, so it is recognised by its object
            // name and its spin boxes are found by name rather than through typed accessors.
            QCOMPARE(w->objectName(), QStringLiteral("ModbusConfig"));
            w->findChild<QSpinBox *>(QStringLiteral("porta"))->setValue(port);
            w->findChild<QSpinBox *>(QStringLiteral("timeout_ms"))->setValue(200);
            qobject_cast<QDialog *>(w)->accept();
        };
        j.btAddRede()->click();
        // The new network is the last top-level row; selecting it makes miConfigRedeClick
        // configure that network.
        const QModelIndex rede = j.modelo()->index(j.modelo()->rowCount() - 1, 0);
        j.vtRedes()->setCurrentIndex(rede);
        j.miConfigRedeClick();
        // An invalid index means a scripted dialog never ran; callers check this with isValid.
        return r.terminou() ? rede : QModelIndex();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths away from the user's real locations.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(home.isValid());
        QVERIFY(pasta.preparar({}));
        // The plug-in goes into the Interfaces folder of the prepared program folder, where the
        // window finds it next to the simulator plug-in.
        QVERIFY(QFile::copy(QStringLiteral(MODBUS_PLUGIN_PATH),
                            pasta.caminho(QStringLiteral("Interfaces/libmodbus_tavix.so"))));
        caixas.instalar();
    }
    // Cleared before each slot so message counts only see that slot's boxes.
    void init() { caixas.limpar(); }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    void connectedToSimulator()
    {
        const QString file = home.filePath(QStringLiteral("rede.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../comm/data/modbus.xml"), file));
        // QFile::copy keeps the source's permissions, so the copy is made writable for the
        // simulator.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        ChildProcess sim;
        // A port of 0 means the simulator did not start.
        const quint16 port = startSimulator(sim, file);
        QVERIFY(port != 0);
        // 20 bytes, the same count that writeBlock and readBlock use.
        const QByteArray written("Tavix escreveu isto.");
        {
            auto j = janela();
            const QModelIndex rede = redeModbus(*j, port);
            QVERIFY(rede.isValid());
            j->miConectarClick();
            QVERIFY2(caixas.textos(Mensagens::Tipo::Erro).isEmpty(),
                     qPrintable(caixas.textos(Mensagens::Tipo::Erro).join(u'\n')));
            QVERIFY(rede.data(RedesModel::ConectadoRole).toBool());
            CommHandle &comm = *j->GetRede(rede)->comm;
            EQUIPINFO info{};
            // The data file defines a device at address 3; fieldText turns its fixed-size name
            // field into a QString.
            QVERIFY(comm.getEquipInfo(3, info));
            QCOMPARE(CommHandle::fieldText(info.nome), QStringLiteral("CC-400 Auditório"));
            QCOMPARE(comm.getMaxBlockSize(), 246u);
            // Writes at offset 0 of device 4, then reads the same 20 bytes back over the
            // connection.
            QVERIFY(comm.writeBlock(4, 0, reinterpret_cast<const uint8_t *>(written.constData()), 20));
            QByteArray back(20, 0);
            QVERIFY(comm.readBlock(4, 0, 20, reinterpret_cast<uint8_t *>(back.data())));
            QCOMPARE(back, written);
            // The window closes with the network connected: it disconnects before the plug-in goes.
        }
        // This runs after the window's scope has ended. A clean simulator exit (0), followed by
        // block 4 of the file holding the bytes, shows the write reached the simulator's storage.
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(fileBlock(file, 4), written);
    }

    void refusedConnection()
    {
        // Listening on port 0 gets a free port; closing the probe leaves nothing on it, so the
        // connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        auto j = janela();
        const QModelIndex rede = redeModbus(*j, closed);
        QVERIFY(rede.isValid());
        j->miConectarClick();
        const QStringList erros = caixas.textos(Mensagens::Tipo::Erro);
        // Exactly one error box, whose text names the refused address and port.
        QCOMPARE(erros.size(), 1);
        QCOMPARE(erros[0],
                 QStringLiteral("Não foi possível conectar com a rede\nConexão recusada por 127.0.0.1:%1: "
                                "nenhum servidor Modbus nessa porta.")
                     .arg(closed));
        QVERIFY(!rede.data(RedesModel::ConectadoRole).toBool());
    }
};

TAVIX_GUI_TEST_MAIN(TstModbusPrograma, "pt_BR")
#include "tst_modbusprograma.moc"
