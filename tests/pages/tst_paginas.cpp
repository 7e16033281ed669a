/*
 * Tests the page editor, which turns a device template's variable groups into tabbed, scrolling
 * pages. The tests check the layout, the kind of editor chosen for each variable type, when typed
 * values commit and how rejected input is reported. Each test loads a template into a fresh
 * Equipamento, builds a Janela around an EditorPaginas and activates it, then calls MontarPaginas
 * before touching any editor. Values commit through focus moves, list changes, tab switches, page
 * clicks, CommitFocused or Descartar. After each commit the tests check the variable, the editor
 * text and colour, the device's modified flag and the count of deviceModified signals, while
 * message boxes are captured into a list instead of shown.
 */
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "devices/Equipamento.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaBitString.h"
#include "dialogs/TJanelaProgHoraria.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Only the test's own Paginas.eqp comes from the test data folder; every other name is looked up
// under the Equipamentos folder below TAVIX_DATA_DIR, so CC400_v4.eqp resolves to that folder plus
// the file name.
QString caminhoModelo(const QString &nome)
{
    if (nome == QStringLiteral("Paginas.eqp")) return QFINDTESTDATA("data/Paginas.eqp");
    return QStringLiteral(TAVIX_DATA_DIR "/Equipamentos/") + nome;
}

// The right pane as the main window lays it out: tab bar over the page control, and another
// control of the window to move the focus to.
struct Janela {
    // Parent of every control below; members are initialised in declaration order, so janela
    // exists before the children that take its address.
    QWidget janela;
    QTabBar *tb = new QTabBar(&janela);
    QStackedWidget *pc = new QStackedWidget(&janela);
    QLineEdit *outro = new QLineEdit(&janela);
    // The editor is handed the tab bar and page control it fills, and is a child of the window, so
    // it is destroyed along with it.
    EditorPaginas *ed = new EditorPaginas(tb, pc, &janela);

    // With the default height of 400 the page control spans y 32 to 362 and the other line edit
    // sits at y 370 below it; a smaller height, as 200 in the wheel test, shrinks only the page
    // control, so its page must scroll.
    explicit Janela(int altura = 400)
    {
        janela.resize(800, altura);
        tb->setGeometry(0, 0, 800, 32);
        pc->setGeometry(0, 32, 800, altura - 70);
        outro->setGeometry(0, altura - 30, 200, 24);
        janela.show();
    }
};

// Scans the groups in order and returns the first variable whose description matches. It looks one
// level into structs, so a direct member of a struct is found but the members of a struct nested
// inside it are not. It returns null when nothing matches, and a duplicated description yields
// only its first occurrence.
Var::Variavel *variavel(const Equipamento &equip, const QString &descricao)
{
    for (uint32_t g = 0; g < equip.GetGroupCount(); ++g) {
        for (const auto &v : equip.GetGroup(g).vars) {
            if (v->GetDescricao() == descricao) return v.get();
            if (auto *s = dynamic_cast<Var::VarStruct *>(v.get()))
                for (uint32_t m = 0; m < s->Count(); ++m)
                    if (s->At(m).GetDescricao() == descricao) return &s->At(m);
        }
    }
    return nullptr;
}

// Searches every label under the page's content widget, not only direct children, and returns the
// first with exactly this text, or null; tests use a null result to show a row was not generated.
QLabel *rotulo(QScrollArea *pagina, const QString &texto)
{
    for (QLabel *l : pagina->widget()->findChildren<QLabel *>())
        if (l->text() == texto) return l;
    return nullptr;
}

// Editors are tinted through their Text palette role; only pure Qt::red counts, so a black default
// value reads false.
bool vermelho(QWidget *w)
{
    return w->palette().color(QPalette::Text) == QColor(Qt::red);
}

// Builds a wheel event aimed at the widget's centre, with the global position mapped from it; a
// delta of 120 is one notch, positive turns upward and negative downward, and no buttons,
// modifiers or scroll phase are set.
QWheelEvent roda(QWidget *w, int delta)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    return QWheelEvent(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

// Answers the next modal dialog of type D with `acao` once its event loop runs; a dialog that
// `acao` left open (a failed check inside it) is cancelled, so the test fails instead of hanging.
template <class D> void responderDialogo(std::function<void(D &)> acao)
{
    // The zero-delay timer fires only when an event loop runs, which here is the dialog's own
    // modal loop once the caller clicks the button that opens it.
    QTimer::singleShot(0, [acao] {
        // Guarded pointer, so the cancel step below sees null if acao closed and destroyed the
        // dialog.
        QPointer<QDialog> aberto = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // QVERIFY2 returns from the function it sits in; wrapping it in this lambda makes a failed
        // check leave only the lambda, so the reject below still runs and the modal loop ends.
        [&] {
            auto *dlg = qobject_cast<D *>(aberto.data());
            QVERIFY2(dlg, "the expected dialog is not open");
            acao(*dlg);
        }();
        // A dialog already accepted or cancelled is hidden and left alone; only one still showing
        // is rejected.
        if (aberto && aberto->isVisible()) aberto->reject();
    });
}

// Activation can lag under a loaded machine; the bound only limits a hang.
bool ativa(QWidget &janela)
{
    // Focus-in and focus-out events, on which commits depend, only arrive in the active window, so
    // tests wait for activation before building or typing; the wait gives up after 60000 ms and
    // returns false.
    janela.activateWindow();
    return QTest::qWaitForWindowActive(&janela, 60000);
}
} // namespace

// The generated device pages: tabs and rows, commits and their marks, dates, wheel, discard.
class TestPaginas : public QObject
{
    Q_OBJECT

    QStringList erros;
    // Replaced by each montar call; the pages' editors read and write the variables of this
    // device.
    std::unique_ptr<Equipamento> equip;
    // Rebuilt together with equip in montar and destroyed before it in cleanup.
    std::unique_ptr<Janela> jan;

    // Loads a template and shows its pages in a fresh window.
    bool montar(const QString &modelo, int altura = 400)
    {
        equip = std::make_unique<Equipamento>();
        if (!equip->LoadTemplate(caminhoModelo(modelo), true)) {
            qWarning() << equip->LoadError();
            return false;
        }
        jan = std::make_unique<Janela>(altura);
        if (!ativa(jan->janela)) return false;
        jan->ed->MontarPaginas(*equip);
        return true;
    }

    void digita(QWidget *editor, const QString &texto)
    {
        editor->setFocus();
        // Selecting all first makes the keys replace the current text instead of being inserted at
        // the cursor; other editor kinds receive the keys as they are.
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) edit->selectAll();
        QTest::keyClicks(editor, texto);
    }

private Q_SLOTS:
    void init()
    {
        erros.clear();
        // Every message box the code under test raises is recorded in erros and answered with a
        // default Resposta, so a rejected value never blocks on a modal box and the test can
        // compare the exact texts.
        Mensagens::setTestResponder([this](const Mensagens::Pedido &p) {
            erros.append(p.texto);
            return Mensagens::Resposta{};
        });
    }
    void cleanup()
    {
        // The window goes first, while the device whose variables its editors were built from
        // still exists.
        jan.reset();
        equip.reset();
        Mensagens::setTestResponder({});
    }

    void abasEPaginas()
    {
        // CC400_v4.eqp yields six groups, one tab and one page each, with tab texts taken from the
        // group descriptions in order.
        QVERIFY(montar(QStringLiteral("CC400_v4.eqp")));
        QCOMPARE(jan->tb->count(), 6);
        QCOMPARE(jan->pc->count(), 6);
        QCOMPARE(jan->ed->paginaCount(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(jan->tb->tabText(i), equip->GetGroup(uint32_t(i)).descricao);
        QCOMPARE(jan->tb->currentIndex(), 0);
        QCOMPARE(jan->pc->currentWidget(), jan->ed->pagina(0));
        // Changing the tab alone switches the stacked page; page 2 holds the IP address row.
        jan->tb->setCurrentIndex(2);
        QCOMPARE(jan->pc->currentWidget(), jan->ed->pagina(2));
        QVERIFY(rotulo(jan->ed->pagina(2), QStringLiteral("Endereço IP")));
        // The tab bar follows the page control's width.
        jan->pc->resize(640, jan->pc->height());
        QCOMPARE(jan->tb->width(), 640);
    }

    void linhasEPosicoes()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        QScrollArea *p = jan->ed->pagina(0);
        QLabel *nivel0 = rotulo(p, QStringLiteral("Nível zero"));
        QLabel *nivel1 = rotulo(p, QStringLiteral("Nível um"));
        QVERIFY(nivel0 && nivel1);
        // Rows are 27 pixels apart from y 27: Nível zero is row 1 at x 32, and Nível um, one level
        // deeper, is row 3 at (64, 81), with its indent doubled to 64.
        QCOMPARE(nivel0->pos(), QPoint(32, 27));
        QCOMPARE(nivel1->pos(), QPoint(64, 81));
        QVERIFY(nivel0->font().bold());
        // The heading lines run to the page's right edge, never past it.
        QList<QRect> linhas;
        for (QFrame *f : p->widget()->findChildren<QFrame *>(QStringLiteral("lnSeparador")))
            linhas.append(f->geometry());
        std::sort(linhas.begin(), linhas.end(), [](const QRect &a, const QRect &b) { return a.y() < b.y(); });
        // For the line under Nível zero at x 32 the width is direita minus 32, so its right end
        // lands exactly on direita, MargemDireita short of the viewport edge; both lines are 20
        // high and start at their heading's position.
        const int direita = p->viewport()->width() - EditorPaginas::MargemDireita;
        QCOMPARE(linhas, (QList<QRect>{QRect(32, 27, direita - 32, 20), QRect(64, 81, direita - 64, 20)}));
        // The content widget takes the viewport's width, so the page never scrolls sideways.
        QCOMPARE(p->widget()->width(), p->viewport()->width());

        QCOMPARE(rotulo(p, QStringLiteral("Contador"))->pos(), QPoint(64, 54));
        QVERIFY(!rotulo(p, QStringLiteral("Contador"))->font().bold());
        // The editor sits two pixels above its label (52 against 54) in the fixed column at x 300;
        // its width of 145 ends it at 445, five pixels before the unit label at 450, and the hint
        // follows at 490.
        QCOMPARE(jan->ed->editorDe(variavel(*equip, QStringLiteral("Contador")))->pos(), QPoint(300, 52));
        QCOMPARE(jan->ed->editorDe(variavel(*equip, QStringLiteral("Contador")))->width(), 145);
        QCOMPARE(rotulo(p, QStringLiteral("s"))->pos(), QPoint(450, 54));
        QLabel *info = rotulo(p, QStringLiteral("Dica do contador"));
        QCOMPARE(info->pos(), QPoint(490, 54));
        QVERIFY(info->font().italic());

        // The struct has no row of its own; each member has one, at the same spacing.
        QVERIFY(!rotulo(p, QStringLiteral("Registro")));
        // At 27 per row, Membro A at 108 is row 4 and Membro D at 189 is row 7; the nested struct
        // Interno takes row 6 at 162.
        QCOMPARE(rotulo(p, QStringLiteral("Membro A"))->pos(), QPoint(64, 108));
        QCOMPARE(rotulo(p, QStringLiteral("Membro B"))->pos(), QPoint(64, 135));
        QCOMPARE(rotulo(p, QStringLiteral("Interno"))->pos(), QPoint(64, 162));
        QCOMPARE(rotulo(p, QStringLiteral("Membro D"))->pos(), QPoint(64, 189));
        QCOMPARE(jan->ed->editorDe(variavel(*equip, QStringLiteral("Membro D")))->pos(), QPoint(300, 187));
        // A struct inside a struct: its labels only.
        QVERIFY(!jan->ed->editorDe(variavel(*equip, QStringLiteral("Interno"))));
        // The nested struct still shows its unit and hint in the unit and hint columns of its row.
        QCOMPARE(rotulo(p, QStringLiteral("u"))->pos(), QPoint(450, 162));
        QCOMPARE(rotulo(p, QStringLiteral("i"))->pos(), QPoint(490, 162));
        QVERIFY(!rotulo(p, QStringLiteral("Escondido")));

        // Lists: the last entry with the value; no item list gives an empty list.
        auto *escolha =
            qobject_cast<QComboBox *>(jan->ed->editorDe(variavel(*equip, QStringLiteral("Escolha"))));
        QVERIFY(escolha);
        QCOMPARE(escolha->count(), 4);
        // Two of the four items share the stored value; the later one is the one shown.
        QCOMPARE(escolha->currentText(), QStringLiteral("Dois outra vez"));
        auto *semLista =
            qobject_cast<QComboBox *>(jan->ed->editorDe(variavel(*equip, QStringLiteral("Sem lista"))));
        QVERIFY(semLista);
        QCOMPARE(semLista->count(), 0);
        // The editor at y 241 is in row 9 (9 × 27 = 243 for the label, minus 2), so an empty list
        // still takes a full row.
        QCOMPARE(semLista->pos(), QPoint(300, 241));
    }

    void editorPorTipo()
    {
        QVERIFY(montar(QStringLiteral("FC10_v1.eqp")));
        auto editor = [&](const char *d) {
            return jan->ed->editorDe(variavel(*equip, QString::fromUtf8(d)));
        };
        auto *nome = qobject_cast<QLineEdit *>(editor("Nome do equipamento"));
        QVERIFY(nome);
        // This string variable's line edit refuses text beyond 20 characters.
        QCOMPARE(nome->maxLength(), 20);
        QVERIFY(qobject_cast<QLineEdit *>(editor("Senha do usuário")));
        // The maintenance password is a plain line edit showing its stored digits.
        QCOMPARE(qobject_cast<QLineEdit *>(editor("Senha de manutenção"))->text(), QStringLiteral("1234"));
        QVERIFY(qobject_cast<QComboBox *>(editor("Modo de operação")));
        auto *data = qobject_cast<QDateEdit *>(editor("Próxima limpeza do filtro"));
        QVERIFY(data);
        // A date without a year uses dd/MM and one with a year dd/MM/yyyy; times use HH:mm, or
        // HH:mm:ss when they carry seconds.
        QCOMPARE(data->displayFormat(), QStringLiteral("dd/MM"));
        QCOMPARE(qobject_cast<QDateEdit *>(editor("Data de instalação"))->displayFormat(),
                 QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(qobject_cast<QTimeEdit *>(editor("Hora de ligar"))->displayFormat(),
                 QStringLiteral("HH:mm"));
        QCOMPARE(qobject_cast<QTimeEdit *>(editor("Hora de desligar"))->displayFormat(),
                 QStringLiteral("HH:mm:ss"));
        // An IP variable is shown as dotted text, although the data rows below show it stored as
        // one number.
        QCOMPARE(qobject_cast<QLineEdit *>(editor("Gateway"))->text(), QStringLiteral("192.168.0.1"));
        QVERIFY(qobject_cast<TFrBacnetObj *>(editor("Objeto do setpoint")));
        // Variables edited through a dialog get a Configurar... button, 21 pixels high.
        auto *botao = qobject_cast<QPushButton *>(editor("Alarmes habilitados"));
        QVERIFY(botao);
        QCOMPARE(botao->text(), QStringLiteral("Configurar..."));
        QCOMPARE(botao->height(), 21);
        // Editors are coloured only from their first commit on.
        QVERIFY(!vermelho(nome));
    }

    // Columns: the template, the variable's description, the keys typed, the stored string
    // expected after leaving, the editor text expected then, and the single message expected,
    // empty when the value must be accepted. Rejected rows keep the previous stored value and show
    // it again.
    void confirmaTexto_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("erro");
        const QString cc = QStringLiteral("CC400_v4.eqp");
        QTest::newRow("unsigned") << cc << "Umidade máxima"
                                  << "80"
                                  << "80"
                                  << "80" << QString();
        // 20 lies below the range 30 to 95, so the stored 70 stays and the message names the
        // bounds.
        QTest::newRow("unsignedBelowMin") << cc << "Umidade máxima"
                                          << "20"
                                          << "70"
                                          << "70"
                                          << "Valor da variável 'Umidade máxima' deve estar entre 30 e 95";
        QTest::newRow("unsignedNotNumber") << cc << "Umidade máxima"
                                           << "abc"
                                           << "70"
                                           << "70"
                                           << "Impossível salvar valor 'abc'";
        // A lone minus sign cannot be parsed, and the value keeps its 24.0.
        QTest::newRow("signed") << cc << "Setpoint de refrigeração"
                                << "-"
                                << "24.0"
                                << "24.0"
                                << "Impossível salvar valor '-'";
        // The value is typed, stored and shown with a decimal comma.
        QTest::newRow("float") << cc << "Diferencial"
                               << "2,5"
                               << "2,5"
                               << "2,5" << QString();
        QTest::newRow("floatInvalid") << cc << "Diferencial"
                                      << "x"
                                      << "2,0"
                                      << "2,0"
                                      << "'x' is not a valid floating point value";
        // The password is stored and shown padded to four digits: 42 becomes 0042.
        QTest::newRow("senha") << cc << "Senha do usuário"
                               << "42"
                               << "0042"
                               << "0042" << QString();
        // Hex digits are refused, and the password stays 0000.
        QTest::newRow("senhaHex") << cc << "Senha do usuário"
                                  << "12AB"
                                  << "0000"
                                  << "0000"
                                  << "''12AB'' is not a valid integer value";
        QTest::newRow("string") << cc << "Nome do controlador"
                                << "Sala 2"
                                << "Sala 2"
                                << "Sala 2" << QString();
        // The address is stored as one number with the first octet highest: 192 × 16777216 + 168 ×
        // 65536 + 1 × 256 + 2 = 3232235778.
        QTest::newRow("ip") << cc << "Endereço IP"
                            << "192.168.1.2"
                            << "3232235778"
                            << "192.168.1.2" << QString();
        QTest::newRow("ipZero") << cc << "Endereço IP"
                                << "0.0.0.0"
                                << "167772210"
                                << "10.0.0.50"
                                << "Não é permitido configurar IP com valor zerado";
        QTest::newRow("ipIncomplete")
            << cc << "Endereço IP"
            << "10.0.0"
            << "167772210"
            << "10.0.0.50"
            << "Endereço IP inválido: '10.0.0'. Use quatro números de 0 a 255 separados por pontos.";
        QTest::newRow("ipOctetAbove255")
            << cc << "Endereço IP"
            << "300.1.2.3"
            << "167772210"
            << "10.0.0.50"
            << "Endereço IP inválido: '300.1.2.3'. Use quatro números de 0 a 255 separados por pontos.";
        QTest::newRow("ipZeroAllowed") << cc << "Gateway"
                                       << "0.0.0.0"
                                       << "0"
                                       << "0.0.0.0" << QString();
        // A struct member gets its own editor and its own range check, 0 to 9.
        QTest::newRow("structMember") << QStringLiteral("Paginas.eqp") << "Membro B"
                                      << "12"
                                      << "2"
                                      << "2"
                                      << "Valor da variável 'Membro B' deve estar entre 0 e 9";
    }
    void confirmaTexto()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, descricao);
        QFETCH(QString, digitado);
        QFETCH(QString, valor);
        QFETCH(QString, mostrado);
        QFETCH(QString, erro);
        QVERIFY(montar(modelo));
        Var::Variavel *var = variavel(*equip, descricao);
        QVERIFY(var);
        auto *edit = qobject_cast<QLineEdit *>(jan->ed->editorDe(var));
        QVERIFY(edit);
        // The page is the editor's third ancestor: the editor's parent is the page content widget,
        // its parent the scroll area's viewport, and that one's parent the scroll area the page
        // control holds.
        jan->tb->setCurrentIndex(jan->pc->indexOf(edit->parentWidget()->parentWidget()->parentWidget()));
        // Created after montar, so building the pages is not counted.
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);
        const QString antes = var->GetValueAsString();
        digita(edit, digitado);
        QCOMPARE(var->GetValueAsString(), antes); // nothing committed while typing
        // Moving the focus away is what commits; only then are the message, value and marks
        // checked.
        jan->outro->setFocus();
        QCOMPARE(erros, erro.isEmpty() ? QStringList() : QStringList{erro});
        QCOMPARE(var->GetValueAsString(), valor);
        QCOMPARE(edit->text(), mostrado);
        // A rejected value leaves the device unmarked and emits nothing; an accepted one marks it
        // and emits exactly once.
        QCOMPARE(equip->modified, erro.isEmpty());
        QCOMPARE(modificado.count(), erro.isEmpty() ? 1 : 0);
        // Red follows whether the stored value differs from the template default, not whether this
        // commit changed it.
        QCOMPARE(vermelho(edit), !var->IsDefault());
    }

    void marcasECores()
    {
        QVERIFY(montar(QStringLiteral("CC400_v4.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Umidade máxima"));
        auto *edit = qobject_cast<QLineEdit *>(jan->ed->editorDe(var));
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);

        // Leaving without a change marks nothing, but colours the editor.
        edit->setFocus();
        jan->outro->setFocus();
        QCOMPARE(modificado.count(), 0);
        QVERIFY(!equip->modified);
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));

        digita(edit, QStringLiteral("90"));
        jan->outro->setFocus();
        QCOMPARE(modificado.count(), 1);
        // The signal carries the device as its first argument.
        QCOMPARE(modificado.at(0).at(0).value<Equipamento *>(), equip.get());
        QVERIFY(equip->modified);
        QVERIFY(vermelho(edit));

        // The default typed back: black again, the device stays marked.
        digita(edit, QStringLiteral("70"));
        jan->outro->setFocus();
        // Each accepted commit emits again, even one back to the default, and modified is not
        // cleared by it.
        QCOMPARE(modificado.count(), 2);
        QVERIFY(equip->modified);
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void listaConfirmaNaMudanca()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Escolha"));
        auto *combo = qobject_cast<QComboBox *>(jan->ed->editorDe(var));
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);
        combo->setFocus();
        // A list commits on the key press itself, without leaving the field; Down from value 2
        // reaches the item valued 3.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(var->GetValueAsString(), QStringLiteral("3"));
        QCOMPARE(modificado.count(), 1);
        QVERIFY(vermelho(combo));
        // Back to 2, the template default, so the editor is no longer red.
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(var->GetValueAsString(), QStringLiteral("2"));
        QVERIFY(!vermelho(combo));
        QCOMPARE(modificado.count(), 2);

        // An item value above 2^31 is found again, and committing it twice changes nothing.
        auto *grande =
            qobject_cast<QComboBox *>(jan->ed->editorDe(variavel(*equip, QStringLiteral("Grande"))));
        grande->setFocus();
        QTest::keyClick(grande, Qt::Key_Down);
        QCOMPARE(grande->currentText(), QStringLiteral("Máximo"));
        QCOMPARE(modificado.count(), 3);
        // CommitFocused succeeds with the focus on the list, but the value is already stored, so
        // no further signal is emitted.
        QVERIFY(jan->ed->CommitFocused());
        QCOMPARE(modificado.count(), 3);
        // Rebuilding selects the item from the stored value again, which must match an item whose
        // value is above 2^31.
        jan->ed->MontarPaginas(*equip);
        grande = qobject_cast<QComboBox *>(jan->ed->editorDe(variavel(*equip, QStringLiteral("Grande"))));
        QCOMPARE(grande->currentText(), QStringLiteral("Máximo"));
        QVERIFY(erros.isEmpty());
    }

    void dataVazia()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Data vazia"));
        auto *data = qobject_cast<QDateEdit *>(jan->ed->editorDe(var));
        QVERIFY(data);
        // Tab index 1 holds the date and time rows.
        jan->tb->setCurrentIndex(1);
        // A stored empty date opens in the empty state.
        QCOMPARE(data->text(), QStringLiteral("00/00"));
        data->setFocus();
        // setDate stands for a user's pick; it commits only once the focus leaves, and is stored
        // with a four-digit year.
        data->setDate(QDate(2024, 12, 25));
        jan->outro->setFocus();
        QCOMPARE(var->GetValueAsString(), QStringLiteral("25/12/2024"));
        QVERIFY(equip->modified);

        data->setFocus();
        // Delete puts the editor back into the empty state, and leaving stores the default again,
        // which reads as 30/12/1899.
        QTest::keyClick(data, Qt::Key_Delete);
        QCOMPARE(data->text(), QStringLiteral("00/00"));
        jan->outro->setFocus();
        QVERIFY(var->IsDefault()); // no date again
        QCOMPARE(var->GetValueAsString(), QStringLiteral("30/12/1899"));

        // Out of the empty state by typing, and by stepping (from today, not from 1752).
        data->setFocus();
        // Digits typed into the empty state fill day, month and year in order.
        QTest::keyClicks(data, QStringLiteral("31121999"));
        jan->outro->setFocus();
        QCOMPARE(var->GetValueAsString(), QStringLiteral("31/12/1999"));
        auto *diaMes =
            qobject_cast<QDateEdit *>(jan->ed->editorDe(variavel(*equip, QStringLiteral("Dia e mês"))));
        diaMes->setFocus();
        // A date without a year takes only day and month: 1503 gives 15/03.
        QTest::keyClicks(diaMes, QStringLiteral("1503"));
        jan->outro->setFocus();
        QCOMPARE(variavel(*equip, QStringLiteral("Dia e mês"))->GetValueAsString(), QStringLiteral("15/03"));
        const QDate hoje = QDate::currentDate(); // a run across midnight sees the next day
        // Accepts any date from the day captured above through the current one.
        auto deHoje = [&] { return data->date() >= hoje && data->date() <= QDate::currentDate(); };
        data->setFocus();
        QTest::keyClick(data, Qt::Key_Delete);
        // Stepping up from the empty state lands on today, as does a wheel notch after emptying
        // again.
        QTest::keyClick(data, Qt::Key_Up);
        QVERIFY(deHoje());
        QTest::keyClick(data, Qt::Key_Delete);
        QWheelEvent passo = roda(data, 120);
        QApplication::sendEvent(data, &passo);
        QVERIFY(deHoje());
        QVERIFY(erros.isEmpty());

        // A date that must be set has no empty state.
        auto *obrigatoria = qobject_cast<QDateEdit *>(
            jan->ed->editorDe(variavel(*equip, QStringLiteral("Data obrigatória"))));
        obrigatoria->setFocus();
        // Delete does not empty a required date; after leaving it still shows a date and keeps
        // 01/06/2020.
        QTest::keyClick(obrigatoria, Qt::Key_Delete);
        jan->outro->setFocus();
        QVERIFY(obrigatoria->text() != QStringLiteral("00/00"));
        QCOMPARE(variavel(*equip, QStringLiteral("Data obrigatória"))->GetValueAsString(),
                 QStringLiteral("01/06/2020"));
    }

    void datasEHoras_data()
    {
        // Each row picks a value in the editor directly: date rows use the QDateTime's date with a
        // null time, time rows a null date with the time. Years before 2000 and far past it are
        // kept whole, and a date without a year stores only day and month.
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QDateTime>("escolhido");
        QTest::addColumn<QString>("valor");
        QTest::newRow("before2000") << "Data obrigatória" << QDateTime(QDate(1999, 12, 31), QTime())
                                    << "31/12/1999";
        QTest::newRow("farFuture") << "Data obrigatória" << QDateTime(QDate(2150, 1, 2), QTime())
                                   << "02/01/2150";
        QTest::newRow("noYear") << "Dia e mês"
                                << QDateTime(QDate(QDate::currentDate().year(), 3, 15), QTime()) << "15/03";
        QTest::newRow("time") << "Hora" << QDateTime(QDate(), QTime(9, 45)) << "09:45";
        QTest::newRow("timeSeconds") << "Hora com segundos" << QDateTime(QDate(), QTime(18, 30, 15))
                                     << "18:30:15";
    }
    void datasEHoras()
    {
        QFETCH(QString, descricao);
        QFETCH(QDateTime, escolhido);
        QFETCH(QString, valor);
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        jan->tb->setCurrentIndex(1);
        Var::Variavel *var = variavel(*equip, descricao);
        QWidget *editor = jan->ed->editorDe(var);
        editor->setFocus();
        // Date variables get a QDateEdit and time variables a QTimeEdit, so the editor's type
        // decides which half of escolhido is applied.
        if (auto *data = qobject_cast<QDateEdit *>(editor))
            data->setDate(escolhido.date());
        else
            qobject_cast<QTimeEdit *>(editor)->setTime(escolhido.time());
        jan->outro->setFocus();
        QVERIFY(erros.isEmpty());
        QCOMPARE(var->GetValueAsString(), valor);
        QVERIFY(equip->modified);
    }

    // Typed times: a click into the field, or Ctrl+A, puts the digits at the hours; Tab leaves.
    void horaDigitada_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<bool>("selecionarTudo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("valor");
        QTest::newRow("click") << "Hora" << false << "0730"
                               << "07:30";
        QTest::newRow("ctrlA") << "Hora" << true << "07:30"
                               << "07:30";
        QTest::newRow("seconds") << "Hora com segundos" << false << "073015"
                                 << "07:30:15";
    }
    void horaDigitada()
    {
        QFETCH(QString, descricao);
        QFETCH(bool, selecionarTudo);
        QFETCH(QString, digitado);
        QFETCH(QString, valor);
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        jan->tb->setCurrentIndex(1);
        Var::Variavel *var = variavel(*equip, descricao);
        // Variable and editor both start at 08:00, so every row types over the same known time.
        var->SetValueAsString(QStringLiteral("08:00"));
        auto *editor = qobject_cast<QTimeEdit *>(jan->ed->editorDe(var));
        QVERIFY(editor);
        editor->setTime(QTime(8, 0));
        QLineEdit *texto = editor->findChild<QLineEdit *>();
        // Clicking the middle of the spin box's inner line edit gives the editor the focus;
        // processEvents lets that focus change finish before it is checked.
        QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(texto->width() / 2, texto->height() / 2));
        QCoreApplication::processEvents();
        QVERIFY(editor->hasFocus());
        if (selecionarTudo) QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, digitado);
        // Tab moves the focus on, which commits the typed time.
        QTest::keyClick(editor, Qt::Key_Tab);
        QVERIFY(!editor->hasFocus());
        QVERIFY(erros.isEmpty());
        QCOMPARE(var->GetValueAsString(), valor);
    }

    void rodaSobreListaSemFoco()
    {
        // A height of 200 leaves the page control 130 pixels, so page 0 must scroll and the bar's
        // maximum exceeds 10.
        QVERIFY(montar(QStringLiteral("Paginas.eqp"), 200));
        QScrollArea *p = jan->ed->pagina(0);
        QScrollBar *barra = p->verticalScrollBar();
        QVERIFY(barra->maximum() > 10);
        Var::Variavel *var = variavel(*equip, QStringLiteral("Escolha"));
        auto *combo = qobject_cast<QComboBox *>(jan->ed->editorDe(var));
        jan->outro->setFocus();
        // A real wheel would otherwise give the list the focus before it turns.
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        auto *data = jan->ed->editorDe(variavel(*equip, QStringLiteral("Data vazia")));
        QCOMPARE(data->focusPolicy(), Qt::StrongFocus);

        QWheelEvent abaixo = roda(combo, -120);
        QApplication::sendEvent(combo, &abaixo);
        // Without the focus the list passes the notch to the page: its item and value stay, and
        // the bar moves to 3.
        QCOMPARE(combo->currentText(), QStringLiteral("Dois outra vez"));
        QCOMPARE(var->GetValueAsString(), QStringLiteral("2"));
        QCOMPARE(barra->value(), 3);
        QWheelEvent pagina = roda(p->viewport(), -120);
        QApplication::sendEvent(p->viewport(), &pagina);
        // Each event moves the bar by 3 in this run, even the four-notch turn over the content
        // widget, so the test expects 6 and then 3.
        QCOMPARE(barra->value(), 6);
        QWheelEvent acima = roda(p->widget(), 480);
        QApplication::sendEvent(p->widget(), &acima);
        QCOMPARE(barra->value(), 3);
        // None of these turns committed anything.
        QVERIFY(!equip->modified);

        // With the focus the list takes the wheel, and the change commits.
        combo->setFocus();
        QWheelEvent focado = roda(combo, -120);
        QApplication::sendEvent(combo, &focado);
        QCOMPARE(var->GetValueAsString(), QStringLiteral("3"));
        // The focused list consumed the notch, so the bar stays at 3.
        QCOMPARE(barra->value(), 3);
        QVERIFY(equip->modified);
    }

    void descartarConfirmaAntes()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Contador"));
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);
        digita(jan->ed->editorDe(var), QStringLiteral("55"));
        // Typed but not yet committed, so the stored value is still 10.
        QCOMPARE(var->GetValueAsString(), QStringLiteral("10"));
        // Descartar commits the pending text first, emitting once, and then removes every tab and
        // page; editorDe gives null afterward.
        jan->ed->Descartar();
        QCOMPARE(var->GetValueAsString(), QStringLiteral("55"));
        QCOMPARE(modificado.count(), 1);
        QCOMPARE(jan->tb->count(), 0);
        QCOMPARE(jan->pc->count(), 0);
        QCOMPARE(jan->ed->paginaCount(), 0);
        QVERIFY(!jan->ed->editorDe(var));

        // Built again, the value is there.
        jan->ed->MontarPaginas(*equip);
        QCOMPARE(qobject_cast<QLineEdit *>(jan->ed->editorDe(var))->text(), QStringLiteral("55"));
    }

    void confirmarFocadoRecusado()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Contador"));
        auto *edit = qobject_cast<QLineEdit *>(jan->ed->editorDe(var));
        digita(edit, QStringLiteral("999"));
        // With 999 outside 0 to 200, CommitFocused returns false, reports the bounds once and puts
        // the stored 10 back into the editor; the second call then finds text equal to the value
        // and returns true.
        QVERIFY(!jan->ed->CommitFocused());
        QCOMPARE(erros, QStringList{QStringLiteral("Valor da variável 'Contador' deve estar entre 0 e 200")});
        QCOMPARE(edit->text(), QStringLiteral("10"));
        QVERIFY(!equip->modified);
        QVERIFY(jan->ed->CommitFocused());
    }

    void perdaDeAtivacaoNaoConfirma()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Contador"));
        QWidget *edit = jan->ed->editorDe(var);
        digita(edit, QStringLiteral("56"));
        QWidget outra;
        outra.resize(100, 100);
        outra.show();
        // Losing activation to another window does not count as leaving the field, so 56 is not
        // stored.
        QVERIFY(ativa(outra));
        QCOMPARE(var->GetValueAsString(), QStringLiteral("10"));
        // A command of the window may still commit it explicitly.
        QVERIFY(jan->ed->CommitFocused());
        QCOMPARE(var->GetValueAsString(), QStringLiteral("56"));
        digita(edit, QStringLiteral("57"));
        // Reactivating the main window gives the focus back to the same editor without committing
        // 57; the later move to outro does.
        QVERIFY(ativa(jan->janela));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(var->GetValueAsString(), QStringLiteral("56"));
        jan->outro->setFocus();
        QCOMPARE(var->GetValueAsString(), QStringLiteral("57"));
    }

    void cliqueNaPaginaConfirma()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Contador"));
        digita(jan->ed->editorDe(var), QStringLiteral("57"));
        // A click on blank page area at (5, 5) takes the focus to the scroll area itself, which
        // commits the typed 57.
        QTest::mouseClick(jan->ed->pagina(0)->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(var->GetValueAsString(), QStringLiteral("57"));
        QCOMPARE(QApplication::focusWidget(), jan->ed->pagina(0));
    }

    void trocaDeAbaConfirma()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        Var::Variavel *var = variavel(*equip, QStringLiteral("Contador"));
        digita(jan->ed->editorDe(var), QStringLiteral("58"));
        // Switching tabs commits the pending text on the page being left before page 2 is shown.
        jan->tb->setCurrentIndex(2);
        QCOMPARE(var->GetValueAsString(), QStringLiteral("58"));
        QCOMPARE(jan->pc->currentWidget(), jan->ed->pagina(2));
    }

    void programacaoNaPagina()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        jan->tb->setCurrentIndex(2);
        // The static cast relies on Horário being a schedule variable in Paginas.eqp.
        auto *var = static_cast<Var::VarProgHoraria *>(variavel(*equip, QStringLiteral("Horário")));
        auto *botao = qobject_cast<QPushButton *>(jan->ed->editorDe(var));
        QVERIFY(botao);
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);

        // Cancelling discards the ticked day, so the schedule stays default, no signal fires and
        // the button text stays black.
        responderDialogo<TJanelaProgHoraria>([](TJanelaProgHoraria &dlg) {
            dlg.linhas()[0].dias[4]->setChecked(true);
            dlg.btCancelar()->click();
        });
        botao->click();
        QVERIFY(var->IsDefault());
        QCOMPARE(modificado.count(), 0);
        QCOMPARE(botao->palette().color(QPalette::ButtonText), QColor(Qt::black));

        responderDialogo<TJanelaProgHoraria>([](TJanelaProgHoraria &dlg) {
            dlg.linhas()[0].dias[4]->setChecked(true);
            dlg.linhas()[0].fim->setTime(QTime(12, 30));
            dlg.btOk()->click();
        });
        botao->click();
        // Day box 4 sets bit 4 of the period's day mask, 1 << 4 = 0x10, and the end time 12:30
        // stores hour 12.
        QCOMPARE(var->GetPeriodo(0).dias, uint8_t(0x10));
        QCOMPARE(var->GetPeriodo(0).hora_fim, uint8_t(12));
        QCOMPARE(modificado.count(), 1);
        QVERIFY(equip->modified);
        // The button is coloured through its ButtonText role.
        QCOMPARE(botao->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }

    void bitStringNaPagina()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        jan->tb->setCurrentIndex(2);
        Var::Variavel *var = variavel(*equip, QStringLiteral("Bits"));
        auto *botao = qobject_cast<QPushButton *>(jan->ed->editorDe(var));
        QVERIFY(botao);
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);

        responderDialogo<TJanelaBitString>([](TJanelaBitString &dlg) {
            dlg.caixas()[1]->setChecked(true);
            dlg.btCancelar()->click();
        });
        botao->click();
        // Cancel keeps the stored bits; the value reads as one character per bit, box 1 being the
        // second character.
        QCOMPARE(var->GetValueAsString(), QStringLiteral("1010000000"));
        QCOMPARE(modificado.count(), 0);

        responderDialogo<TJanelaBitString>([](TJanelaBitString &dlg) {
            QCOMPARE(dlg.caixas().size(), size_t(10));
            QCOMPARE(dlg.caixas()[9]->text(), QStringLiteral("Bit 9"));
            dlg.caixas()[1]->setChecked(true);
            dlg.btOk()->click();
        });
        botao->click();
        // OK applies box 1, turning 1010000000 into 1110000000.
        QCOMPARE(var->GetValueAsString(), QStringLiteral("1110000000"));
        QCOMPARE(modificado.count(), 1);
        QVERIFY(equip->modified);
        QCOMPARE(botao->palette().color(QPalette::ButtonText), QColor(Qt::red));

        // OK without a change marks nothing.
        responderDialogo<TJanelaBitString>([](TJanelaBitString &dlg) { dlg.btOk()->click(); });
        botao->click();
        QCOMPARE(modificado.count(), 1);
    }

    void bacnetNaPagina()
    {
        QVERIFY(montar(QStringLiteral("Paginas.eqp")));
        jan->tb->setCurrentIndex(2);
        Var::Variavel *v1 = variavel(*equip, QStringLiteral("Objeto 1"));
        Var::Variavel *v2 = variavel(*equip, QStringLiteral("Objeto 2"));
        auto *f1 = qobject_cast<TFrBacnetObj *>(jan->ed->editorDe(v1));
        auto *f2 = qobject_cast<TFrBacnetObj *>(jan->ed->editorDe(v2));
        QVERIFY(f1 && f2);
        // The two frames on one page get different object names.
        QVERIFY(f1->objectName() != f2->objectName());
        // Objeto 1 is the first row on page 2: its editor is at y 25, two above the row's 27.
        QCOMPARE(f1->pos(), QPoint(300, 25));
        QCOMPARE(f1->comboObject()->currentText(), QStringLiteral("Binary Input"));
        // Objeto 2's stored type has no entry in the list, so nothing is selected, yet its value
        // stays as stored.
        QCOMPARE(f2->comboObject()->currentIndex(), -1);
        QCOMPARE(f1->comboObject()->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(f1->editInstance()->focusPolicy(), Qt::StrongFocus);
        QSignalSpy modificado(jan->ed, &EditorPaginas::deviceModified);
        f1->comboObject()->setCurrentIndex(2);
        // The stored value packs the type above bit 22 and the instance in the low 22 bits; with 2
        // for index 2 and instance 10 kept from before, (2 << 22) | 10 = 8388618.
        QCOMPARE(v1->GetValueAsString(), QString::number((2u << 22) | 10u));
        QCOMPARE(modificado.count(), 1);
        QVERIFY(equip->modified);
        QCOMPARE(v2->GetValueAsString(), QString::number((30u << 22) | 7u));

        // The wheel turns only the part that has the focus: not the list beside a focused
        // instance box.
        f1->editInstance()->setFocus();
        QWheelEvent sobreLista = roda(f1->comboObject(), -120);
        QApplication::sendEvent(f1->comboObject(), &sobreLista);
        QCOMPARE(f1->comboObject()->currentIndex(), 2);
        QCOMPARE(v1->GetValueAsString(), QString::number((2u << 22) | 10u));
        QWheelEvent sobreInstancia = roda(f1->editInstance(), 120);
        QApplication::sendEvent(f1->editInstance(), &sobreInstancia);
        // One notch up on the focused instance box raises the instance from 10 to 11 and commits
        // at once.
        QCOMPARE(v1->GetValueAsString(), QString::number((2u << 22) | 11u));
    }

    void edicoesSobrevivemAoBloco()
    {
        QVERIFY(montar(QStringLiteral("CC400_v4.eqp")));
        auto edita = [&](const char *descricao, const QString &texto) {
            QWidget *e = jan->ed->editorDe(variavel(*equip, QString::fromUtf8(descricao)));
            // The page is selected first, through the editor's third ancestor, so its tab is
            // current before typing.
            jan->tb->setCurrentIndex(jan->pc->indexOf(e->parentWidget()->parentWidget()->parentWidget()));
            digita(e, texto);
            jan->outro->setFocus();
        };
        edita("Nome do controlador", QStringLiteral("Sala 3"));
        edita("Endereço IP", QStringLiteral("10.1.2.3"));
        edita("Velocidade máxima", QStringLiteral("90"));
        auto *data = qobject_cast<QDateEdit *>(
            jan->ed->editorDe(variavel(*equip, QStringLiteral("Data de instalação"))));
        data->setFocus();
        data->setDate(QDate(1998, 7, 4));
        jan->outro->setFocus();
        QVERIFY(erros.isEmpty());
        // Descartar tears the pages down; the edits must already be in the device.
        jan->ed->Descartar();

        // Round trip: encode the device's data, decode it into a freshly loaded copy of the same
        // template, and read the edited values back.
        std::unique_ptr<VxBuffer> bloco = equip->EncodeData();
        QVERIFY(bloco);
        Equipamento reaberto;
        QVERIFY(reaberto.LoadTemplate(caminhoModelo(QStringLiteral("CC400_v4.eqp")), true));
        QVERIFY(reaberto.DecodeData(*bloco));
        QCOMPARE(variavel(reaberto, QStringLiteral("Nome do controlador"))->GetValueAsString(),
                 QStringLiteral("Sala 3"));
        QCOMPARE(variavel(reaberto, QStringLiteral("Endereço IP"))->GetValueAsString(),
                 QString::number((10u << 24) | (1u << 16) | (2u << 8) | 3u));
        QCOMPARE(variavel(reaberto, QStringLiteral("Velocidade máxima"))->GetValueAsString(),
                 QStringLiteral("90"));
        QCOMPARE(variavel(reaberto, QStringLiteral("Data de instalação"))->GetValueAsString(),
                 QStringLiteral("04/07/1998"));
    }
};

// The texts expected above are Portuguese and use a decimal comma, matching the "pt_BR" argument.
TAVIX_GUI_TEST_MAIN(TestPaginas, "pt_BR")
#include "tst_paginas.moc"
