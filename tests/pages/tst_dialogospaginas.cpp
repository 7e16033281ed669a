/*
 * Tests the schedule dialog, the bit string dialog and the BACnet object frame, each opened on a
 * variable built from a template element. Each test builds a variable, opens the widget on it and
 * changes or inspects its controls. It then checks what the variable holds after OK, Cancel or an
 * edit. init installs a message responder that records every message text in erros instead of
 * showing it, and cleanup removes it. A test can therefore assert that no message appeared.
 */
#include "TestMain.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaBitString.h"
#include "dialogs/TJanelaProgHoraria.h"
#include "model/VarBacnetObject.h"
#include "model/VarBitString.h"
#include "model/VarProgHoraria.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimeEdit>
#include <memory>

namespace
{
// A template element built from attribute pairs.
QDomElement elemento(const QList<QPair<QString, QString>> &atributos)
{
    // One document serves every call; the elements are created from it but never appended to it,
    // so each call returns a separate element.
    static QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("variavel"));
    for (const auto &[nome, valor] : atributos)
        e.setAttribute(nome, valor);
    return e;
}

// The dialog shows one row per period, so the num_periodos attribute sets the number of rows.
std::unique_ptr<Var::VarProgHoraria> programacao(int periodos)
{
    return std::make_unique<Var::VarProgHoraria>(
        elemento({{QStringLiteral("tipo"), QStringLiteral("proghoraria")},
                  {QStringLiteral("descricao"), QStringLiteral("Horário")},
                  {QStringLiteral("num_periodos"), QString::number(periodos)}}));
}

std::unique_ptr<Var::VarBacnetObject> objeto(uint32_t valor)
{
    return std::make_unique<Var::VarBacnetObject>(
        elemento({{QStringLiteral("tipo"), QStringLiteral("bacnetobject")},
                  {QStringLiteral("descricao"), QStringLiteral("Objeto")},
                  {QStringLiteral("default"), QString::number(valor)}}));
}

// num_bits is taken from the pattern's length, so "1010" gives a four-bit variable whose default
// is that pattern.
std::unique_ptr<Var::VarBitString> bits(const QString &padrao)
{
    return std::make_unique<Var::VarBitString>(
        elemento({{QStringLiteral("tipo"), QStringLiteral("bitstring")},
                  {QStringLiteral("descricao"), QStringLiteral("Alarmes")},
                  {QStringLiteral("storage_size"), QStringLiteral("2")},
                  {QStringLiteral("num_bits"), QString::number(padrao.size())},
                  {QStringLiteral("default"), padrao}}));
}

// The type goes in bit 22 and up and the instance in the low 22 bits: objetoId(3, 10) = 12582912 +
// 10 = 12582922. The instance is not masked, so the tests keep it at 4194302 or below.
constexpr uint32_t objetoId(uint32_t tipo, uint32_t instancia)
{
    return (tipo << 22) | instancia;
}
} // namespace

// The schedule dialog, the bit string dialog and the BACnet object frame, on their own.
class TestDialogosPaginas : public QObject
{
    Q_OBJECT

    QStringList erros;

private Q_SLOTS:
    void init()
    {
        erros.clear();
        // Each message's text is recorded and a default answer is returned, so a dialog never
        // waits for a click. An empty erros means nothing was reported.
        Mensagens::setTestResponder([this](const Mensagens::Pedido &p) {
            erros.append(p.texto);
            return Mensagens::Resposta{};
        });
    }
    // Cleared after every test so that later code shows its messages normally again.
    void cleanup() { Mensagens::setTestResponder({}); }

    void programacaoMontagem()
    {
        auto var = programacao(2);
        var->GetPeriodo(0) = {0x41, 8, 17, 0, 30};  // dias, hora_ini, hora_fim, min_ini, min_fim
        var->GetPeriodo(1) = {0x1F, 25, 12, 0, 61}; // no time of day: shown as 00:00
        TJanelaProgHoraria dlg(nullptr, *var);
        QCOMPARE(dlg.titulo(), QStringLiteral("Programação horária"));
        const auto &linhas = dlg.linhas();
        QCOMPARE(linhas.size(), size_t(2));
        QCOMPARE(linhas[0].rotulo->text(), QStringLiteral("Período 1"));
        QCOMPARE(linhas[1].rotulo->text(), QStringLiteral("Período 2"));
        // Rows sit 22 pixels apart (43, then 65), and day boxes sit 18 pixels apart starting at x
        // = 70.
        QCOMPARE(linhas[0].dias[0]->y(), 43);
        QCOMPARE(linhas[1].dias[0]->y(), 65);
        QCOMPARE(linhas[0].dias[6]->x(), 70 + 18 * 6);
        QList<bool> marcadas;
        for (QCheckBox *c : linhas[0].dias)
            marcadas.append(c->isChecked());
        QCOMPARE(marcadas, (QList<bool>{true, false, false, false, false, false, true, false}));
        QCOMPARE(linhas[0].inicio->time(), QTime(8, 0));
        QCOMPARE(linhas[0].fim->time(), QTime(17, 30));
        QCOMPARE(linhas[0].inicio->displayFormat(), QStringLiteral("HH:mm"));
        QCOMPARE(linhas[1].inicio->time(), QTime(0, 0));
        QCOMPARE(linhas[1].fim->time(), QTime(0, 0));
        // Header labels sit in the scrolled content, so they scroll with the rows.
        QLabel *fim = nullptr;
        // Searching only the scroll area's content widget proves that the header is scrolled
        // together with the rows.
        for (QLabel *l : dlg.sboxProg()->widget()->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Fim")) fim = l;
        QVERIFY(fim);
        QCOMPARE(fim->pos(), QPoint(320, 27));
    }

    void programacaoOk()
    {
        auto var = programacao(2);
        var->GetPeriodo(0) = {0x41, 8, 17, 0, 30};
        var->GetPeriodo(1) = {0x1F, 25, 12, 0, 61};
        TJanelaProgHoraria dlg(nullptr, *var);
        // Unchecking every box of the second row must store dias as 0.
        for (QCheckBox *c : dlg.linhas()[1].dias)
            c->setChecked(false);
        dlg.linhas()[1].fim->setTime(QTime(22, 15));
        // Only OK writes the rows back. The second period's start therefore becomes 00:00 instead
        // of the hour 25 it held.
        dlg.btOk()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const auto &p0 = var->GetPeriodo(0);
        QCOMPARE(p0.dias, uint8_t(0x41));
        QCOMPARE(p0.hora_ini, uint8_t(8));
        QCOMPARE(p0.min_fim, uint8_t(30));
        const auto &p1 = var->GetPeriodo(1);
        QCOMPARE(p1.dias, uint8_t(0));
        QCOMPARE(p1.hora_ini, uint8_t(0)); // 25 was shown as 00:00 and stored so
        QCOMPARE(p1.min_ini, uint8_t(0));
        QCOMPARE(p1.hora_fim, uint8_t(22));
        QCOMPARE(p1.min_fim, uint8_t(15));
    }

    // Typed times: a click into the field, or Ctrl+A, puts the digits at the hours; Tab leaves.
    void programacaoDigitada_data()
    {
        QTest::addColumn<bool>("selecionarTudo");
        // The click position is turned into an x coordinate on the inner line edit by the
        // expression further down.
        QTest::addColumn<int>("clique"); // 0: left of the hours, 1: middle, 2: over the minutes
        QTest::addColumn<QString>("digitado");
        QTest::newRow("clickHours") << false << 0 << "0730";
        QTest::newRow("clickMiddle") << false << 1 << "0730";
        // Every row must end at 07:30. Both the colon form and the bare-digit form are covered,
        // with and without Ctrl+A.
        QTest::newRow("clickMinutes") << false << 2 << "07:30";
        QTest::newRow("ctrlA") << true << 2 << "07:30";
        QTest::newRow("ctrlAdigits") << true << 1 << "0730";
    }
    void programacaoDigitada()
    {
        QFETCH(bool, selecionarTudo);
        QFETCH(int, clique);
        QFETCH(QString, digitado);
        auto var = programacao(1);
        var->GetPeriodo(0) = {0x01, 8, 17, 0, 0};
        TJanelaProgHoraria dlg(nullptr, *var);
        dlg.show();
        // The mouse click needs a shown, exposed window; the long timeout allows for slow test
        // machines.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, 60000));
        QTimeEdit *inicio = dlg.linhas()[0].inicio;
        QLineEdit *texto = inicio->findChild<QLineEdit *>();
        QVERIFY(texto);
        const int x = clique == 0 ? 2 : clique == 1 ? texto->width() / 2 : texto->width() - 4;
        QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(x, texto->height() / 2));
        // Lets the click's focus change take effect before hasFocus is checked.
        QCoreApplication::processEvents();
        QVERIFY(inicio->hasFocus());
        if (selecionarTudo) QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(inicio, digitado);
        // Leaving with Tab must keep the typed time; the comparison afterwards reads it from the
        // editor.
        QTest::keyClick(inicio, Qt::Key_Tab);
        QVERIFY(!inicio->hasFocus());
        QCOMPARE(inicio->time(), QTime(7, 30));
        dlg.btOk()->click();
        QCOMPARE(var->GetPeriodo(0).hora_ini, uint8_t(7));
        QCOMPARE(var->GetPeriodo(0).min_ini, uint8_t(30));
    }

    void programacaoCancelar()
    {
        auto var = programacao(1);
        var->GetPeriodo(0) = {0x03, 7, 9, 5, 10};
        TJanelaProgHoraria dlg(nullptr, *var);
        dlg.linhas()[0].dias[0]->setChecked(false);
        // Box 7 is the eighth box, beyond the seven set by dias 0x03's range. Escape must reject
        // the dialog and leave the variable untouched.
        dlg.linhas()[0].dias[7]->setChecked(true);
        dlg.linhas()[0].inicio->setTime(QTime(1, 2));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, 60000));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        const auto &p = var->GetPeriodo(0);
        QCOMPARE(p.dias, uint8_t(0x03));
        QCOMPARE(p.hora_ini, uint8_t(7));
        QCOMPARE(p.min_ini, uint8_t(5));
    }

    void programacaoRolagem()
    {
        // Twenty rows are taller than the dialog, so the vertical bar must have a range, while the
        // horizontal one must not.
        auto var = programacao(20);
        TJanelaProgHoraria dlg(nullptr, *var);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, 60000));
        QCOMPARE(dlg.linhas().size(), size_t(20));
        QScrollBar *barra = dlg.sboxProg()->verticalScrollBar();
        QVERIFY(barra->maximum() > 0);
        // No sideways scrolling for the grid itself.
        QCOMPARE(dlg.sboxProg()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(dlg.linhas()[19].rotulo->text(), QStringLiteral("Período 20"));
    }

    void bacnetMostra_data()
    {
        QTest::addColumn<uint32_t>("valor");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("instancia");
        // The combo lists types 0 to 24, which gives the 25 entries checked below. Type 30 has no
        // entry, so the combo shows no selection and empty text, while the instance is still
        // shown.
        QTest::newRow("binaryInput10") << objetoId(3, 10) << QStringLiteral("Binary Input") << 10;
        QTest::newRow("device5") << objetoId(8, 5) << QStringLiteral("Device") << 5;
        QTest::newRow("pulseConverterMax")
            << objetoId(24, 4194302) << QStringLiteral("Pulse converter") << 4194302;
        QTest::newRow("typeAbove24") << objetoId(30, 7) << QString() << 7;
    }
    void bacnetMostra()
    {
        QFETCH(uint32_t, valor);
        QFETCH(QString, tipo);
        QFETCH(int, instancia);
        auto var = objeto(valor);
        TFrBacnetObj frame(*var, nullptr);
        QCOMPARE(frame.comboObject()->currentText(), tipo);
        // An empty expected type must coincide with no current item.
        QCOMPARE(frame.comboObject()->currentIndex() < 0, tipo.isEmpty());
        QCOMPARE(frame.editInstance()->value(), instancia);
        QCOMPARE(frame.comboObject()->count(), 25);
        // Names only, never the number.
        QCOMPARE(frame.comboObject()->itemText(2), QStringLiteral("Analog Value"));
        QCOMPARE(frame.editInstance()->maximum(), 4194302);
        // The stored value's text is the decimal of the packed number, which proves that opening
        // the frame did not rewrite it.
        QCOMPARE(var->GetValueAsString(), QString::number(valor)); // showing writes nothing
    }

    void bacnetEscreve()
    {
        auto var = objeto(objetoId(3, 10));
        TFrBacnetObj frame(*var, nullptr);
        // Counts valorAlterado; the two edits below must emit exactly two signals in total.
        QSignalSpy alterado(&frame, &TFrBacnetObj::valorAlterado);
        frame.comboObject()->setCurrentIndex(2); // Analog Value
        // Changing the type keeps the instance: objetoId(2, 10) = 8388608 + 10 = 8388618.
        QCOMPARE(var->GetValue(), objetoId(2, 10));
        frame.editInstance()->setValue(77);
        QCOMPARE(var->GetValue(), objetoId(2, 77));
        QCOMPARE(alterado.count(), 2);
    }

    void bacnetSemTipoMantemTipo()
    {
        // Type 30 is not in the list, yet editing the instance must keep it in the upper bits.
        auto var = objeto(objetoId(30, 7));
        TFrBacnetObj frame(*var, nullptr);
        frame.editInstance()->setValue(8);
        QCOMPARE(var->GetValue(), objetoId(30, 8));
    }

    void bacnetLimita()
    {
        // A window holding a second editor, so that focus can leave the spin box and finish the
        // edit.
        QWidget janela;
        auto var = objeto(objetoId(0, 1));
        auto *frame = new TFrBacnetObj(*var, &janela);
        auto *outro = new QLineEdit(&janela);
        outro->move(0, 40);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela, 60000));
        frame->editInstance()->setFocus();
        frame->editInstance()->selectAll();
        // 5000000 is above the maximum, 4194302. The text stays as typed until focus leaves; the
        // value is then limited, stored, and no message is recorded.
        QTest::keyClicks(frame->editInstance(), QStringLiteral("5000000"));
        QCOMPARE(frame->editInstance()->text(), QStringLiteral("5000000"));
        outro->setFocus();
        QCOMPARE(frame->editInstance()->value(), 4194302);
        QCOMPARE(var->GetValue(), objetoId(0, 4194302));
        QVERIFY(erros.isEmpty());
    }

    void bacnetNomesUnicos()
    {
        QWidget pagina;
        // Two frames on one page must get different object names. Editing the second writes only
        // v2: objetoId(4, 0) = 16777216.
        auto v1 = objeto(0);
        auto v2 = objeto(0);
        auto *f1 = new TFrBacnetObj(*v1, &pagina);
        auto *f2 = new TFrBacnetObj(*v2, &pagina);
        QVERIFY(f1->objectName().startsWith(QStringLiteral("FrBacnetObj")));
        QVERIFY(f1->objectName() != f2->objectName());
        f2->comboObject()->setCurrentIndex(4);
        QCOMPARE(v1->GetValue(), 0u);
        QCOMPARE(v2->GetValue(), objetoId(4, 0));
    }

    void bitString()
    {
        // Character i of the pattern is bit i: "1010" checks boxes 0 and 2. After setting bit 1
        // and clearing bit 2, the text is "1100" and the value is 1 + 2 = 3.
        auto var = bits(QStringLiteral("1010"));
        {
            // The inner scope destroys the dialog before the variable is read.
            TJanelaBitString dlg(nullptr, *var);
            QCOMPARE(dlg.caixas().size(), size_t(4));
            QCOMPARE(dlg.caixas()[3]->text(), QStringLiteral("Bit 3"));
            QVERIFY(dlg.caixas()[0]->isChecked());
            QVERIFY(!dlg.caixas()[1]->isChecked());
            QVERIFY(dlg.caixas()[2]->isChecked());
            dlg.caixas()[1]->setChecked(true);
            dlg.caixas()[2]->setChecked(false);
            dlg.btCancelar()->click();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        QCOMPARE(var->GetValueAsString(), QStringLiteral("1010"));
        {
            TJanelaBitString dlg(nullptr, *var);
            dlg.caixas()[1]->setChecked(true);
            dlg.caixas()[2]->setChecked(false);
            dlg.btOk()->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(var->GetValueAsString(), QStringLiteral("1100"));
        QCOMPARE(var->GetValue(), 3u);
    }
};

// Runs the class with "pt_BR", matching the Portuguese texts that the tests compare.
TAVIX_GUI_TEST_MAIN(TestDialogosPaginas, "pt_BR")
#include "tst_dialogospaginas.moc"
