/*
 * Tests three dialogs on the TJanelaPadrao frame: TJanelaEscolhaEquips built from a two-entry
 * catalogue, TJanelaReplicar with its quantity spin box and warning balloon, and
 * TJanelaAddEditRede built from two interfaces. init installs a Mensagens test responder that
 * keeps the text of each error request and returns a default response. Validation errors therefore
 * land in erros instead of opening modal boxes, and cleanup removes the hook. Each test shows the
 * dialog, drives it with real clicks and keys, then checks visibility, result and the values the
 * dialog exposes.
 */
#include "TestMain.h"
#include "dialogs/BalaoAviso.h"
#include "dialogs/Mensagens.h"
#include "dialogs/PainelTitulo.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "dialogs/TJanelaReplicar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace
{
// Waits up to 30 s for exposure so that clicks and key presses reach a mapped window.
bool mostra(QDialog &dlg)
{
    dlg.show();
    return QTest::qWaitForWindowExposed(&dlg, 30000);
}

// Each entry holds description, firmware, file and data version. escolhaLista reads "2.10" as
// firmware and 3 under ColVersao.
QList<TJanelaEscolhaEquips::Entrada> catalogo()
{
    return {{QStringLiteral("Controlador de ambiente"), QStringLiteral("2.10"),
             QStringLiteral("ctrl_amb.eqp"), 3},
            {QStringLiteral("Medidor"), QStringLiteral("1.0"), QStringLiteral("medidor.eqp"), 1}};
}

// Each entry holds a description and a key; addRede expects index 1 to give "Modbus TCP" and
// "libmodbus.so".
QList<TJanelaAddEditRede::Interface> interfaces()
{
    return {{QStringLiteral("Simulador"), QStringLiteral("libsimulador.so")},
            {QStringLiteral("Modbus TCP"), QStringLiteral("libmodbus.so")}};
}

// Centre of a row of the list, for clicking it.
QPoint centroDoItem(QTreeWidget *lista, int linha)
{
    // visualItemRect is in viewport coordinates, so callers click the viewport, not the tree.
    return lista->visualItemRect(lista->topLevelItem(linha)).center();
}
} // namespace

// The small dialogs on the common frame: template chooser, replication, add network.
class TestJanelas : public QObject
{
    Q_OBJECT

    QStringList erros;

private Q_SLOTS:
    void init()
    {
        // Reset per test, so each test sees only the errors it caused.
        erros.clear();
        // Only Erro requests are kept; every request, whatever its type, gets a default response
        // and shows nothing.
        Mensagens::setTestResponder([this](const Mensagens::Pedido &p) {
            if (p.tipo == Mensagens::Tipo::Erro) erros.append(p.texto);
            return Mensagens::Resposta{};
        });
    }
    void cleanup() { Mensagens::setTestResponder({}); }

    // Built without showing. The header's logical-to-visual mapping puts version before firmware,
    // sections cannot be clicked, and nothing is chosen at first, so arquivo is empty.
    void escolhaLista()
    {
        TJanelaEscolhaEquips dlg(nullptr, catalogo());
        QCOMPARE(dlg.titulo(), QStringLiteral("Adicionar equipamento"));
        QTreeWidget *lista = dlg.lboxEquips();
        QCOMPARE(lista->topLevelItemCount(), 2);
        QCOMPARE(lista->topLevelItem(0)->text(0), QStringLiteral("Controlador de ambiente"));
        QCOMPARE(lista->topLevelItem(0)->text(1), QStringLiteral("2.10"));
        QCOMPARE(lista->headerItem()->text(0), QStringLiteral("Descrição"));
        QCOMPARE(lista->headerItem()->text(1), QStringLiteral("Firmware"));
        // Model, data version, firmware, in that order on screen.
        QCOMPARE(lista->topLevelItem(0)->text(TJanelaEscolhaEquips::ColVersao), QStringLiteral("3"));
        QCOMPARE(lista->header()->logicalIndex(1), int(TJanelaEscolhaEquips::ColVersao));
        QCOMPARE(lista->header()->logicalIndex(2), int(TJanelaEscolhaEquips::ColFirmware));
        QVERIFY(lista->columnWidth(0) >= 150);
        QVERIFY(lista->isColumnHidden(2));
        QVERIFY(!lista->header()->sectionsClickable());
        QCOMPARE(dlg.arquivo(), QString());
    }

    void escolhaAceita()
    {
        TJanelaEscolhaEquips dlg(nullptr, catalogo());
        QVERIFY(mostra(dlg));
        // OK with no selection reports one error and keeps the dialog open.
        dlg.btOk()->click();
        QCOMPARE(erros, QStringList{QStringLiteral("Por favor, selecione um equipamento")});
        QVERIFY(dlg.isVisible());

        QTest::mouseClick(dlg.lboxEquips()->viewport(), Qt::LeftButton, {},
                          centroDoItem(dlg.lboxEquips(), 1));
        QCOMPARE(dlg.arquivo(), QStringLiteral("medidor.eqp"));
        // Return on the list accepts the clicked row; erros stays at one, so no new error came.
        QTest::keyClick(dlg.lboxEquips(), Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(erros.size(), 1);
    }

    void escolhaDuploClique()
    {
        TJanelaEscolhaEquips dlg(nullptr, catalogo());
        QVERIFY(mostra(dlg));
        QWidget *area = dlg.lboxEquips()->viewport();
        // Below the last row: nothing happens, not even the error.
        const QPoint vazio(20, area->height() - 5);
        // Confirms the point really misses every row; a double-click there must neither close the
        // dialog nor report an error.
        QVERIFY(!dlg.lboxEquips()->itemAt(vazio));
        QTest::mouseDClick(area, Qt::LeftButton, {}, vazio);
        QVERIFY(dlg.isVisible());
        QVERIFY(erros.isEmpty());

        // A single click before the double-click selects row 0, and the double-click then accepts
        // it with its file.
        QTest::mouseClick(area, Qt::LeftButton, {}, centroDoItem(dlg.lboxEquips(), 0));
        QTest::mouseDClick(area, Qt::LeftButton, {}, centroDoItem(dlg.lboxEquips(), 0));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.arquivo(), QStringLiteral("ctrl_amb.eqp"));
    }

    // With no entries, Return can only report the selection error; Esc still rejects.
    void escolhaCatalogoVazio()
    {
        TJanelaEscolhaEquips dlg(nullptr, {});
        QVERIFY(mostra(dlg));
        QTest::keyClick(dlg.lboxEquips(), Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(erros, QStringList{QStringLiteral("Por favor, selecione um equipamento")});
        QTest::keyClick(dlg.lboxEquips(), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void replicarQuantidade_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("esperado");
        // The values accepted run from 1 to 1000. "0" ends as 1, the '-' of "-5" is refused, and a
        // key that would pass 1000 is dropped. "1001" keeps "100", and "2147483647" keeps "214"
        // because every digit after it would give four digits above 1000.
        QTest::newRow("min") << "1" << 1;
        QTest::newRow("max") << "1000" << 1000;
        QTest::newRow("belowMin") << "0" << 1;
        QTest::newRow("negative") << "-5" << 5;
        QTest::newRow("aboveMax") << "1001" << 100;
        QTest::newRow("farAboveMax") << "2147483647" << 214;
    }
    void replicarQuantidade()
    {
        QFETCH(QString, digitado);
        QFETCH(int, esperado);
        TJanelaReplicar dlg(nullptr);
        QVERIFY(mostra(dlg));
        QSpinBox *se = dlg.seQuantidade();
        QCOMPARE(se->value(), 1);
        se->setFocus();
        // Entry selects the number, so typing replaces it.
        auto *edit = se->findChild<QLineEdit *>();
        // Waits until entering the spin box selects "1", so the typed digits replace it instead of
        // adding to it.
        QTRY_COMPARE_WITH_TIMEOUT(edit->selectedText(), QStringLiteral("1"), 30000);
        QTest::keyClicks(se, digitado);
        QTest::keyClick(se, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.quantidade(), esperado);
        // The address check box starts unticked, and typing a quantity does not tick it.
        QVERIFY(!dlg.configurarEnderecos());
    }

    void replicarAviso()
    {
        TJanelaReplicar dlg(nullptr);
        QVERIFY(mostra(dlg));
        BalaoAviso *balao = dlg.bhAviso();
        QVERIFY(!balao->isVisible());

        // Ticking the box shows the balloon with its fixed text, a duration of 15000 and a width
        // within LarguraMaxima.
        dlg.cbEnd()->click();
        QVERIFY(dlg.configurarEnderecos());
        QVERIFY(balao->isVisible());
        QCOMPARE(balao->texto(),
                 QStringLiteral(
                     "Na janela de endereço, indique o endereço do primeiro equipamento a ser "
                     "replicado. O restante será criado com acréscimo de uma unidade, sucessivamente."));
        QCOMPARE(balao->duracao(), 15000);
        QVERIFY(balao->width() <= BalaoAviso::LarguraMaxima);
        // Up and to the left of the check box.
        const QPoint ancora = dlg.cbEnd()->mapToGlobal(QPoint(0, 0));
        // QRect::bottomRight is the last pixel inside, so adding (1, 1) reaches the check box's
        // global top-left exactly: the balloon ends just above and to the left of it.
        QCOMPARE(balao->geometry().bottomRight() + QPoint(1, 1), ancora);

        dlg.cbEnd()->click();
        QVERIFY(!balao->isVisible());
        QVERIFY(!dlg.configurarEnderecos());

        // Quickly on and off again, then on and the dialog closes: nothing stays on screen.
        dlg.cbEnd()->click();
        dlg.cbEnd()->click();
        QVERIFY(!balao->isVisible());
        dlg.cbEnd()->click();
        QTest::keyClick(dlg.seQuantidade(), Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!balao->isVisible());
    }

    void addRede_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("erro");
        // The interface check comes first: with none chosen, the error is about the interface even
        // though a description was typed.
        QTest::newRow("nadaEscolhido") << -1 << "Rede 1"
                                       << "Por favor, escolha um Protocolo/Interface.";
        QTest::newRow("semDescricao") << 0 << ""
                                      << "Por favor, digite uma descrição para a interface.";
        // A description of spaces alone is accepted and comes back from descricao() unchanged, not
        // trimmed.
        QTest::newRow("brancos") << 1 << "   "
                                 << "";
        QTest::newRow("aceita") << 1 << "Prédio A"
                                << "";
    }
    void addRede()
    {
        QFETCH(int, indice);
        QFETCH(QString, descricao);
        QFETCH(QString, erro);
        TJanelaAddEditRede dlg(nullptr, interfaces());
        QCOMPARE(dlg.titulo(), QStringLiteral("Adicionar rede"));
        QCOMPARE(dlg.cbInterface()->count(), 2);
        QCOMPARE(dlg.cbInterface()->currentIndex(), -1);
        QVERIFY(!dlg.cbInterface()->isEditable());
        QVERIFY(mostra(dlg));

        // Index -1 leaves no interface chosen.
        dlg.cbInterface()->setCurrentIndex(indice);
        dlg.edDesc()->setFocus();
        dlg.edDesc()->insert(descricao);
        // Return in the description edit triggers the same validation as OK.
        QTest::keyClick(dlg.edDesc(), Qt::Key_Return);
        // A row with an error expects exactly that one message, and the dialog stays open.
        if (!erro.isEmpty()) {
            QCOMPARE(erros, QStringList{erro});
            QVERIFY(dlg.isVisible());
            return;
        }
        QVERIFY(erros.isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Both accepted rows use index 1, so the second interface's description and key come back.
        QCOMPARE(dlg.descricaoInterface(), QStringLiteral("Modbus TCP"));
        QCOMPARE(dlg.chaveInterface(), QStringLiteral("libmodbus.so"));
        QCOMPARE(dlg.descricao(), descricao);
    }

    // With an empty interface list the interface error comes even when a description is typed;
    // Cancel then rejects.
    void addRedeSemInterfaces()
    {
        TJanelaAddEditRede dlg(nullptr, {});
        QVERIFY(mostra(dlg));
        QTest::keyClicks(dlg.edDesc(), QStringLiteral("x"));
        dlg.btOk()->click();
        QCOMPARE(erros, QStringList{QStringLiteral("Por favor, escolha um Protocolo/Interface.")});
        dlg.btCancelar()->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // The fonts that stand in for the designed ones are wider: every text still fits.
    void textosInteiros_data()
    {
        QTest::addColumn<int>("janela");
        QTest::newRow("escolha") << 0;
        QTest::newRow("replicar") << 1;
        QTest::newRow("addRede") << 2;
    }
    void textosInteiros()
    {
        QFETCH(int, janela);
        // Each dialog is held through the base class, so one loop checks all three.
        std::unique_ptr<TJanelaPadrao> dlg;
        if (janela == 0) dlg = std::make_unique<TJanelaEscolhaEquips>(nullptr, catalogo());
        if (janela == 1) dlg = std::make_unique<TJanelaReplicar>(nullptr);
        if (janela == 2) dlg = std::make_unique<TJanelaAddEditRede>(nullptr, interfaces());
        QVERIFY(mostra(*dlg));
        const QRect cliente = dlg->rect();
        // The title text must fit within the dialog's width.
        QVERIFY(dlg->pfTitulo()->sizeHint().width() <= cliente.width());
        const auto controles = dlg->findChildren<QWidget *>();
        for (QWidget *w : controles) {
            // Only labels and buttons are checked; other controls are skipped.
            if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w)) continue;
            // Hidden children, and children that sit in a separate window, are not part of this
            // layout.
            if (!w->isVisible() || w->window() != dlg.get()) continue;
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
            QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(w->objectName()));
            const QRect r(w->mapTo(dlg.get(), QPoint(0, 0)), w->size());
            QVERIFY2(cliente.contains(r), qPrintable(w->objectName()));
            // Controls must start at y = 30 or below, clear of the title strip's 30 px.
            QVERIFY2(r.top() >= 30, qPrintable(w->objectName()));
        }
    }
};

TAVIX_GUI_TEST_MAIN(TestJanelas, "pt_BR")
#include "tst_janelas.moc"
