/*
 * Tests TJanelaPadrao through JanelaTeste, a subclass with an edit, Cancel wired to reject and OK
 * wired to accept. JanelaTeste counts OK clicks and canClose calls, and canClose returns
 * podeFechar. Key tests type into the focused edit and read the dialog's result. recusaFechar
 * checks that every closing route asks canClose. The drag test moves the mouse over the strip
 * returned by pfTitulo and compares window positions. aparencia checks flags, font, strip geometry
 * and colours on an unshown dialog.
 */
#include "TestMain.h"
#include "dialogs/PainelTitulo.h"
#include "dialogs/TJanelaPadrao.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace
{
// A minimal dialog on the common frame: an edit that has the focus, Cancel and OK.
class JanelaTeste : public TJanelaPadrao
{
public:
    // The answer canClose gives; recusaFechar sets it false to make every closing route fail.
    bool podeFechar = true;
    // Counts canClose calls, one per attempt to close.
    int perguntas = 0;
    QLineEdit *ed = new QLineEdit(this);
    QPushButton *btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    QPushButton *btOk = new QPushButton(QStringLiteral("OK"), this);
    // Incremented only in OK's clicked handler, so a keyboard accept that reaches 1 here went
    // through the button and not through accept() directly.
    int cliquesOk = 0;

    JanelaTeste() : TJanelaPadrao(nullptr)
    {
        setTitulo(QStringLiteral("Janela de teste"));
        coloca(ed, 10, 40, 200, 22);
        coloca(btCancelar, 10, 80, 97, 24);
        coloca(btOk, 120, 80, 97, 24);
        setTamanhoCliente(230, 120);
        // teclas relies on these registrations: Esc must end in Rejected, and Return or keypad
        // Enter must click OK.
        setBotaoCancelar(btCancelar);
        setBotaoPadrao(btOk);
        connect(btCancelar, &QPushButton::clicked, this, &JanelaTeste::reject);
        connect(btOk, &QPushButton::clicked, this, [this] {
            ++cliquesOk;
            accept();
        });
    }
    // Each call counts itself before answering, so recusaFechar can check how many routes asked.
    bool canClose() override
    {
        ++perguntas;
        return podeFechar;
    }
};

// Waits up to 30 s for the window to be exposed, so the key and mouse events that follow reach a
// mapped window.
bool mostra(QDialog &dlg)
{
    dlg.show();
    return QTest::qWaitForWindowExposed(&dlg, 30000);
}
} // namespace

// The common dialog frame: keys, closing refusal, dragging by the title strip, its look.
class TestJanelaPadrao : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void teclas_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificador");
        QTest::addColumn<int>("resultado");
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(QDialog::Rejected);
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << int(QDialog::Accepted);
        // Keypad Enter carries KeypadModifier and must act like Return.
        QTest::newRow("enterTecladoNumerico")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(QDialog::Accepted);
    }
    void teclas()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificador);
        QFETCH(int, resultado);
        JanelaTeste dlg;
        QVERIFY(mostra(dlg));
        dlg.ed->setFocus();
        // Sent to the focused edit: the dialog gets what the edit leaves.
        QTest::keyClick(dlg.ed, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), resultado);
        // An accepted result must come with exactly one OK click, and a rejected one with none.
        QCOMPARE(dlg.cliquesOk, resultado == QDialog::Accepted ? 1 : 0);
    }

    // With the default button disabled, Return neither closes the dialog nor clicks OK.
    void enterComBotaoDesabilitado()
    {
        JanelaTeste dlg;
        QVERIFY(mostra(dlg));
        dlg.btOk->setEnabled(false);
        QTest::keyClick(dlg.ed, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.cliquesOk, 0);
    }

    // Esc, Cancel and close() each ask canClose once, giving 3. Once it answers true, close()
    // succeeds and the result is Rejected.
    void recusaFechar()
    {
        JanelaTeste dlg;
        dlg.podeFechar = false;
        QVERIFY(mostra(dlg));
        QTest::keyClick(dlg.ed, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        dlg.btCancelar->click();
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.close());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.perguntas, 3);

        dlg.podeFechar = true;
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Offscreen the window system cannot move the window, so the strip follows the mouse itself.
    void arrastaPelaFaixa()
    {
        // The dialog opens centred on the available screen area, within 1 pixel of rounding.
        JanelaTeste dlg;
        QVERIFY(mostra(dlg));
        QScreen *tela = dlg.screen();
        QVERIFY(tela);
        QVERIFY(qAbs(dlg.geometry().center().x() - tela->availableGeometry().center().x()) <= 1);
        QVERIFY(qAbs(dlg.geometry().center().y() - tela->availableGeometry().center().y()) <= 1);

        PainelTitulo *faixa = dlg.pfTitulo();
        const QPoint inicio = dlg.pos();
        // Press at (20, 10) and move to (70, 40) in strip coordinates: a shift of (50, 30).
        QTest::mousePress(faixa, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(faixa, QPoint(70, 40));
        QTRY_COMPARE_WITH_TIMEOUT(dlg.pos(), inicio + QPoint(50, 30), 30000);
        // Local (70, 40) now lies 50, 30 further on the screen.
        QTest::mouseMove(faixa, QPoint(60, 45));
        // The strip has moved with the window, so local (60, 45) is measured from the new place:
        // (50 + 60 − 20, 30 + 45 − 10) = (90, 65).
        QTRY_COMPARE_WITH_TIMEOUT(dlg.pos(), inicio + QPoint(90, 65), 30000);
        QTest::mouseRelease(faixa, Qt::LeftButton, {}, QPoint(60, 45));
        // After the release, mouse moves over the strip leave the window where it is.
        const QPoint solto = dlg.pos();
        QTest::mouseMove(faixa, QPoint(5, 5));
        QCOMPARE(dlg.pos(), solto);

        // Anywhere else in the dialog a press does not drag.
        QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(20, 100));
        QTest::mouseMove(&dlg, QPoint(80, 110));
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(80, 110));
        QCOMPARE(dlg.pos(), solto);
    }

    void aparencia()
    {
        JanelaTeste dlg;
        // These checks need no shown window: frameless flag, Tahoma at 11 px, and a full-width
        // strip 30 px high carrying the title.
        QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dlg.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(dlg.font().pixelSize(), 11);
        QCOMPARE(dlg.pfTitulo()->geometry(), QRect(0, 0, dlg.width(), 30));
        QCOMPARE(dlg.pfTitulo()->texto(), QStringLiteral("Janela de teste"));
        const QImage faixa = dlg.pfTitulo()->grab().toImage();
        // Pixel (2, 2) of the grabbed strip must be the colour (255, 128, 64), and the Window role
        // must equal Shadow.
        QCOMPARE(faixa.pixelColor(2, 2), QColor(255, 128, 64));
        QCOMPARE(dlg.palette().color(QPalette::Window), dlg.palette().color(QPalette::Shadow));
    }
};

TAVIX_GUI_TEST_MAIN(TestJanelaPadrao, "pt_BR")
#include "tst_janelapadrao.moc"
