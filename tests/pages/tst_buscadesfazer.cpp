// Working with a large configuration in the main window, on the demonstration project: finding
// a variable, listing what differs from the defaults, undoing and redoing edits, exporting a
// device as CSV and printing the project report.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "app/PainelCabecalho.h"
#include "app/RedesView.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaOperacoes.h"
#include "dialogs/TJanelaProgHoraria.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QUndoStack>
#include <functional>

using namespace AppFixture;

namespace
{
// Both constants are device positions that indexDoEquip takes on the project's first network;
// CC400Audit is the device whose struct members, schedule and BACnet object the edit tests change.
constexpr int FC10Sala1 = 0;  // network 0, device 0
constexpr int CC400Audit = 2; // network 0, device 2

// Walks the groups in order and returns the first variable whose description matches, or nullptr;
// a struct's own description is checked before its members, and only one level of members is
// searched. The pointer points into the device's groups, so it lives only as long as the device.
Var::Variavel *variavel(const Equipamento &e, const QString &descricao)
{
    for (uint32_t g = 0; g < e.GetGroupCount(); ++g)
        for (const auto &v : e.GetGroup(g).vars) {
            if (v->GetDescricao() == descricao) return v.get();
            if (auto *s = dynamic_cast<Var::VarStruct *>(v.get()))
                for (uint32_t m = 0; m < s->Count(); ++m)
                    if (s->At(m).GetDescricao() == descricao) return &s->At(m);
        }
    return nullptr;
}

// The description labels of the rows shown (x 64), page by page, top to bottom.
QStringList linhasVisiveis(TMainForm &j)
{
    QStringList saida;
    for (int i = 0; i < j.pcEquip()->count(); ++i) {
        auto *sb = qobject_cast<QScrollArea *>(j.pcEquip()->widget(i));
        QList<QLabel *> rotulos;
        // Only direct children at the description column count, so headings and any label placed
        // elsewhere on the page are left out.
        for (QLabel *l : sb->widget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->x() == EditorPaginas::DescricaoX && l->isVisibleTo(sb->widget())) rotulos << l;
        // Sorting by y gives the order seen on screen, which is what the filter moves; creation
        // order would not show rows closing up.
        std::sort(rotulos.begin(), rotulos.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
        for (QLabel *l : rotulos)
            saida << l->text();
    }
    return saida;
}

// Tabs are hidden, not removed, so tab indexes keep matching pcEquip pages; the list holds only
// the visible ones, in tab order.
QStringList abasVisiveis(TMainForm &j)
{
    QStringList abas;
    for (int i = 0; i < j.tbEquip()->count(); ++i)
        if (j.tbEquip()->isTabVisible(i)) abas << j.tbEquip()->tabText(i);
    return abas;
}

// Unlike linhasVisiveis this searches recursively and ignores visibility, so it also finds
// headings and hidden rows; with duplicate texts the first page in order wins.
QLabel *rotulo(TMainForm &j, const QString &texto)
{
    for (int i = 0; i < j.pcEquip()->count(); ++i)
        for (QLabel *l : j.pcEquip()->widget(i)->findChildren<QLabel *>())
            if (l->text() == texto) return l;
    return nullptr;
}

// The control of a variable's row: at x 300, two pixels above its description.
QWidget *editor(TMainForm &j, const QString &descricao)
{
    QLabel *l = rotulo(j, descricao);
    if (!l) return nullptr;
    for (QWidget *w : l->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->pos() == QPoint(EditorPaginas::EditorX, l->y() - 2)) return w;
    return nullptr;
}

// Buttons such as the schedule editor show the mark in ButtonText, other editors in Text; the
// colour must equal pure red exactly.
bool vermelho(QWidget *w)
{
    return w->palette().color(qobject_cast<QPushButton *>(w) ? QPalette::ButtonText : QPalette::Text) ==
           QColor(Qt::red);
}

// Control is always held; extra adds keys such as Shift, giving Ctrl+Shift+Z.
void ctrl(QWidget *w, Qt::Key k, Qt::KeyboardModifiers extra = Qt::NoModifier)
{
    QTest::keyClick(w, k, Qt::ControlModifier | extra);
}
} // namespace

// Members outlive the test functions; each test calls abrir, which replaces the window and starts
// from the project as copied.
class TstBuscaDesfazer : public QObject
{
    Q_OBJECT

    Pasta pasta;
    // Holds queued answers for the message boxes and file dialogs (sim, arquivo) and collects the
    // texts shown (textos).
    Caixas caixas;
    // One window at a time: abrir destroys the previous one, cleanupTestCase the last.
    std::unique_ptr<TMainForm> j;
    // Path of the copy in the test folder, which is what every test opens and re-opens.
    QString projeto;

    // A fresh window on the demonstration project, the device focused.
    Equipamento *abrir(int equip)
    {
        j = std::make_unique<TMainForm>(opcoesDeTeste());
        if (!ativa(*j)) return nullptr;
        caixas.limpar();
        j->AbrirProjeto(projeto);
        Rede *rede = j->projeto().At(0);
        j->vtRedes()->setCurrentIndex(j->modelo()->indexDoEquip(rede, equip));
        return j->paginas()->equipamento();
    }

    // Moving focus to the tree is what commits an edit: before it the value and the undo stack are
    // unchanged, after it both are (see ctrlZNoEditor).
    void sair() { j->vtRedes()->setFocus(); }

    // Selecting the old text first makes the keys replace it. For a TFrBacnetObj the keys go to
    // its instance field instead of the frame itself.
    void digitar(const QString &descricao, const QString &texto)
    {
        QWidget *e = editor(*j, descricao);
        QVERIFY2(e, qPrintable(descricao));
        e->setFocus();
        if (auto *l = qobject_cast<QLineEdit *>(e)) l->selectAll();
        if (auto *f = qobject_cast<TFrBacnetObj *>(e)) {
            f->editInstance()->setFocus();
            f->editInstance()->selectAll();
            e = f->editInstance();
        }
        QTest::keyClicks(e, texto);
        sair();
    }

private Q_SLOTS:
    // The demonstration project is copied once into the folder; tests that write or reopen it use
    // only this copy.
    void initTestCase()
    {
        QVERIFY(pasta.preparar({}));
        caixas.instalar();
        projeto = pasta.caminho(QStringLiteral("demonstracao.pjc"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../app/data/demonstracao.pjc"), projeto));
    }
    void cleanupTestCase()
    {
        j.reset();
        Mensagens::setTestResponder({});
    }

    // Right after opening, values that differ from their defaults in the saved project are already
    // red and the others are not; no edit is made.
    void vermelhoDesdeOInicio()
    {
        QVERIFY(abrir(FC10Sala1));
        for (const char *d : {"Nome do equipamento", "Local de instalação", "Setpoint de refrigeração"})
            QVERIFY2(vermelho(editor(*j, QString::fromUtf8(d))), d);
        for (const char *d : {"Setpoint de aquecimento", "Modo de operação", "Hora de ligar", "Endereço IP",
                              "Alarmes habilitados", "Objeto do setpoint"})
            QVERIFY2(!vermelho(editor(*j, QString::fromUtf8(d))), d);
    }

    // Each row gives the typed text, the descriptions expected visible in page order and the
    // visible tabs. The rows show matching that ignores case and accents and reaches past
    // descriptions: a unit, a value, an address, a list item, and in "info" a word absent from the
    // description.
    void filtro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QStringList>("abas");
        const QStringList operacao{"Operação"};
        QTest::newRow("withoutAccents")
            << "refrigeracao" << QStringList{"Setpoint de refrigeração"} << operacao;
        QTest::newRow("upperCaseAccents")
            << "REFRIGERAÇÃO" << QStringList{"Setpoint de refrigeração"} << operacao;
        QTest::newRow("unit") << "°c"
                              << QStringList{"Setpoint de refrigeração", "Setpoint de aquecimento",
                                             "Correção do sensor", "Histerese"}
                              << operacao;
        QTest::newRow("value") << "reunioes" << QStringList{"Local de instalação"}
                               << QStringList{"Identificação"};
        QTest::newRow("ipValue") << "192.168" << QStringList{"Endereço IP", "Gateway"}
                                 << QStringList{"Comunicação"};
        QTest::newRow("listValue") << "automatic"
                                   << QStringList{"Modo de operação", "Velocidade do ventilador",
                                                  "Velocidade da porta"}
                                   << QStringList{"Operação", "Comunicação"};
        QTest::newRow("info") << "supervisorio" << QStringList{"Nome do equipamento"}
                              << QStringList{"Identificação"};
        QTest::newRow("nothing") << "xyzzy" << QStringList{} << QStringList{};
    }
    // All rows, tabs and every label position are recorded first, because filtering moves rows up
    // and Esc must put each one back exactly.
    void filtro()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, abas);
        QVERIFY(abrir(FC10Sala1));
        const QStringList todas = linhasVisiveis(*j);
        const QStringList todasAbas = abasVisiveis(*j);
        QMap<QLabel *, QPoint> posicoes;
        for (int i = 0; i < j->pcEquip()->count(); ++i)
            for (QLabel *l : j->pcEquip()->widget(i)->findChildren<QLabel *>())
                posicoes[l] = l->pos();

        // Ctrl+F is sent to the window, not the field; it has to move focus into the search field.
        ctrl(j.get(), Qt::Key_F);
        QCOMPARE(QApplication::focusWidget(), j->edBusca());
        QTest::keyClicks(j->edBusca(), texto);
        QCOMPARE(linhasVisiveis(*j), linhas);
        QCOMPARE(abasVisiveis(*j), abas);
        // The keyboard stays in the field; the page of the first row found is shown.
        QCOMPARE(QApplication::focusWidget(), j->edBusca());
        // For "refrigeracao" the first row is on "Operação", so its label sits at PrimeiraLinhaY +
        // AlturaLinha, one line below its heading "Temperaturas" at PrimeiraLinhaY.
        if (!linhas.isEmpty()) {
            QCOMPARE(j->tbEquip()->tabText(j->tbEquip()->currentIndex()), abas.first());
            QCOMPARE(j->pcEquip()->currentIndex(), j->tbEquip()->currentIndex());
            QCOMPARE(j->paginas()->variavelAtual()->GetDescricao(), linhas.first());
            // Rows close up from the top of the page (below their heading on "Operação").
            QCOMPARE(rotulo(*j, linhas.first())->y(),
                     EditorPaginas::PrimeiraLinhaY +
                         (abas.first() == "Operação" ? EditorPaginas::AlturaLinha : 0));
        } else {
            // With no match every tab is hidden (the "nothing" row expects an empty tab list) and
            // the counter label shows this message instead.
            QCOMPARE(j->lbBusca()->text(), QStringLiteral("Nenhuma variável encontrada"));
        }
        if (texto == "refrigeracao") {
            // Its heading above it, the other headings of the page hidden.
            QLabel *titulo = rotulo(*j, "Temperaturas");
            QVERIFY(titulo->isVisibleTo(titulo->parentWidget()));
            QCOMPARE(titulo->y(), EditorPaginas::PrimeiraLinhaY);
            QVERIFY(!rotulo(*j, "Modo")->isVisibleTo(titulo->parentWidget()));
            QVERIFY(!rotulo(*j, "Proteções")->isVisibleTo(titulo->parentWidget()));
        }

        // Esc clears the field: every row and tab back where it was.
        QTest::keyClick(j->edBusca(), Qt::Key_Escape);
        QVERIFY(j->edBusca()->text().isEmpty());
        QCOMPARE(linhasVisiveis(*j), todas);
        QCOMPARE(abasVisiveis(*j), todasAbas);
        // The map is keyed by label pointer and covers every label on every page, headings
        // included.
        for (auto it = posicoes.cbegin(); it != posicoes.cend(); ++it)
            QCOMPARE(it.key()->pos(), it.value());
        QVERIFY(j->lbBusca()->text().isEmpty());
    }

    // Three matches and four Return presses: the counter i % 3 + 1 reads 1, 2, 3 and then 1 again,
    // showing the wrap back to the first row. Matches are visited in tab order, then row order.
    void enterPercorre()
    {
        QVERIFY(abrir(FC10Sala1));
        j->edBusca()->setFocus();
        QTest::keyClicks(j->edBusca(), "automatic");
        const QStringList esperadas{"Modo de operação", "Velocidade do ventilador", "Velocidade da porta",
                                    "Modo de operação"};
        const QStringList abas{"Operação", "Operação", "Comunicação", "Operação"};
        for (int i = 0; i < esperadas.size(); ++i) {
            QCOMPARE(j->paginas()->variavelAtual()->GetDescricao(), esperadas[i]);
            QCOMPARE(j->tbEquip()->tabText(j->tbEquip()->currentIndex()), abas[i]);
            QCOMPARE(j->lbBusca()->text(), QStringLiteral("%1 de 3").arg(i % 3 + 1));
            // The row found is marked.
            QVERIFY(rotulo(*j, esperadas[i])->autoFillBackground());
            QTest::keyClick(j->edBusca(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), j->edBusca());
        // The filter stays for the next device.
        j->vtRedes()->setCurrentIndex(j->modelo()->indexDoEquip(j->projeto().At(0), 1));
        QCOMPARE(j->paginas()->ocorrencias(), 2);
        QCOMPARE(j->lbBusca()->text(), QStringLiteral("1 de 2"));
    }

    // The expected rows come from the model: for each group in order, that group's lines from
    // DeviceText::linhas whose variable is not at its default, each description once. removeAll
    // followed by append keeps each group once, at the position of its first changed row.
    void somenteAlterados()
    {
        Equipamento *e = abrir(CC400Audit);
        QVERIFY(e);
        // A struct member typed in, and a schedule from its dialog.
        digitar("Velocidade mínima", "35");
        Roteiro r;
        r << [](QWidget *w) {
            auto *dlg = qobject_cast<TJanelaProgHoraria *>(w);
            QVERIFY(dlg);
            // The first schedule line is changed in the dialog and confirmed with OK, so the
            // button then shows red.
            dlg->linhas().front().dias[1]->setChecked(true);
            dlg->linhas().front().inicio->setTime(QTime(7, 0));
            dlg->linhas().front().fim->setTime(QTime(19, 0));
            dlg->btOk()->click();
        };
        // The schedule editor is a button that opens TJanelaProgHoraria; the queued step runs on
        // that dialog and terminou checks that it ran.
        qobject_cast<QPushButton *>(editor(*j, "Horário de ocupação"))->click();
        QVERIFY(r.terminou());
        QVERIFY(vermelho(editor(*j, "Horário de ocupação")));

        QStringList diferentes;
        QStringList abas;
        for (uint32_t g = 0; g < e->GetGroupCount(); ++g)
            for (const auto &l : DeviceText::linhas(*e))
                if (l.grupo == e->GetGroup(g).descricao && !l.var->IsDefault() &&
                    !diferentes.contains(l.var->GetDescricao()))
                    diferentes << l.var->GetDescricao(), abas.removeAll(l.grupo), abas << l.grupo;
        QVERIFY(diferentes.contains("Velocidade mínima"));
        QVERIFY(diferentes.contains("Horário de ocupação"));
        // Not edited here; it already differs from its default in the saved project.
        QVERIFY(diferentes.contains("Nome do controlador"));

        j->cbSomenteAlterados()->click();
        QCOMPARE(linhasVisiveis(*j), diferentes);
        QCOMPARE(abasVisiveis(*j), abas);
        QVERIFY(abas.contains("Ventilador"));
        // With text too: both conditions.
        j->edBusca()->setText("velocidade");
        QCOMPARE(linhasVisiveis(*j), QStringList{"Velocidade mínima"});
        j->edBusca()->clear();
        // Unchecking with an empty field brings back every group's tab.
        j->cbSomenteAlterados()->click();
        QCOMPARE(abasVisiveis(*j).size(), int(e->GetGroupCount()));
    }

    // tipo picks how the edit is made; dica is the expected undo tooltip, "Desfazer: " plus
    // description, old value, arrow and new value as each type shows them. A schedule gives only
    // "alterado".
    void desfazerRefazer_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("dica");
        QTest::newRow("edit") << "Setpoint de refrigeração"
                              << "texto"
                              << "Desfazer: Setpoint de refrigeração 22.5 → 25.5";
        QTest::newRow("float") << "Banda morta"
                               << "texto"
                               << "Desfazer: Banda morta 2,0 → 3,5";
        QTest::newRow("list") << "Modo de operação"
                              << "lista"
                              << "Desfazer: Modo de operação Automático → Desligado";
        QTest::newRow("time") << "Hora da sincronização diária"
                              << "hora"
                              << "Desfazer: Hora da sincronização diária 03:00:00 → 04:05:06";
        QTest::newRow("ip") << "Endereço IP"
                            << "texto"
                            << "Desfazer: Endereço IP 10.0.0.50 → 10.0.0.77";
        QTest::newRow("structMember") << "Velocidade mínima"
                                      << "texto"
                                      << "Desfazer: Velocidade mínima 20 → 35";
        QTest::newRow("bacnet") << "Temperatura ambiente"
                                << "bacnet"
                                << "Desfazer: Temperatura ambiente 0 → 7";
        QTest::newRow("schedule") << "Horário de ocupação"
                                  << "programacao"
                                  << "Desfazer: Horário de ocupação alterado";
    }
    void desfazerRefazer()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, tipo);
        QFETCH(QString, dica);
        Equipamento *e = abrir(CC400Audit);
        QVERIFY(e);
        Var::Variavel *v = variavel(*e, descricao);
        QVERIFY(v);
        const QString antes = DeviceText::valueText(*v);
        QVERIFY(!j->projetoModificado());
        QVERIFY(!j->btDesfazer()->isEnabled());
        QVERIFY(j->btDesfazer()->toolTip().startsWith("Nada a desfazer."));

        // The last choice, "35", is for the struct member row.
        if (tipo == "texto") {
            const QString novo = descricao == "Setpoint de refrigeração" ? "25.5"
                                 : descricao == "Banda morta"            ? "3,5"
                                 : descricao == "Endereço IP"            ? "10.0.0.77"
                                                                         : "35";
            digitar(descricao, novo);
        } else if (tipo == "lista") {
            auto *c = qobject_cast<QComboBox *>(editor(*j, descricao));
            c->setFocus();
            // Home selects the first item of the list, which for this row is "Desligado" according
            // to the tooltip.
            QTest::keyClick(c, Qt::Key_Home);
            sair();
        } else if (tipo == "hora") {
            auto *t = qobject_cast<QTimeEdit *>(editor(*j, descricao));
            t->setFocus();
            t->setTime(QTime(4, 5, 6));
            sair();
        } else if (tipo == "bacnet") {
            digitar(descricao, "7");
        } else {
            Roteiro r;
            r << [](QWidget *w) {
                auto *dlg = qobject_cast<TJanelaProgHoraria *>(w);
                QVERIFY(dlg);
                // Toggling, not checking, guarantees the schedule differs whatever the day's state
                // was.
                dlg->linhas().front().dias[1]->toggle();
                dlg->btOk()->click();
            };
            qobject_cast<QPushButton *>(editor(*j, descricao))->click();
            QVERIFY(r.terminou());
            // Offscreen, nothing gives the window back its activation when a dialog closes.
            QVERIFY(ativa(*j));
        }
        const QString depois = DeviceText::valueText(*v);
        QVERIFY(depois != antes);
        // Exactly one step per edit, whether typed, picked, set or confirmed in a dialog.
        QCOMPARE(j->pilha()->count(), 1);
        QCOMPARE(j->btDesfazer()->toolTip(), dica + " (Ctrl+Z)");
        QVERIFY(j->projetoModificado());
        QVERIFY(e->modified);

        // Undone from another device's page: the value back, its page shown, marks restored.
        e->modified = false; // as after a write
        // Undo is sent from the tree while another device is shown, so it must switch back to e
        // and make the row's page the current one.
        j->vtRedes()->setCurrentIndex(j->modelo()->indexDoEquip(j->projeto().At(0), FC10Sala1));
        ctrl(j->vtRedes(), Qt::Key_Z);
        QCOMPARE(DeviceText::valueText(*v), antes);
        QCOMPARE(j->paginas()->equipamento(), e);
        QVERIFY(rotulo(*j, descricao)->isVisibleTo(j->pcEquip()));
        QVERIFY(e->modified);
        // Undoing back to the state as opened clears the project's mark, though the device stays
        // marked.
        QVERIFY(!j->projetoModificado());
        QCOMPARE(vermelho(editor(*j, descricao)), !v->IsDefault());
        // The redo tooltip reuses the undo text after its prefix, e.g. "Refazer: Banda morta 2,0 →
        // 3,5".
        QVERIFY(j->btRefazer()->toolTip().startsWith("Refazer: " +
                                                     dica.mid(QStringLiteral("Desfazer: ").size())));

        // Ctrl+Shift+Z and Ctrl+Y redo; the buttons do the same.
        ctrl(j->vtRedes(), Qt::Key_Z, Qt::ShiftModifier);
        QCOMPARE(DeviceText::valueText(*v), depois);
        QVERIFY(j->projetoModificado());
        j->btDesfazer()->click();
        QCOMPARE(DeviceText::valueText(*v), antes);
        ctrl(j->vtRedes(), Qt::Key_Y);
        QCOMPARE(DeviceText::valueText(*v), depois);
        // After the last redo nothing remains to redo.
        QVERIFY(!j->btRefazer()->isEnabled());
    }

    // Dropping device 0's MIME data on device 1 in the tree copies its data once the question is
    // answered yes; that copy is one undo step and undoing it shows the target, marks it modified
    // and clears the project's mark.
    void copiaDesfeita()
    {
        QVERIFY(abrir(FC10Sala1));
        Rede *rede = j->projeto().At(0);
        Equipamento *fonte = rede->equips.At(0);
        Equipamento *destino = rede->equips.At(1);
        const QString antes = destino->GetDataText();
        const QModelIndex alvo = j->modelo()->indexDoEquip(rede, 1);
        std::unique_ptr<QMimeData> mime(j->modelo()->mimeData({j->modelo()->indexDoEquip(rede, 0)}));
        caixas.sim();
        j->vtRedesDragDrop(mime.get(), alvo);
        QCOMPARE(destino->GetDataText(), fonte->GetDataText());
        QCOMPARE(j->pilha()->count(), 1);
        QVERIFY(j->btDesfazer()->toolTip().startsWith("Desfazer: Cópia dos dados de "));
        j->desfazer();
        QCOMPARE(destino->GetDataText(), antes);
        QCOMPARE(j->paginas()->equipamento(), destino);
        QVERIFY(destino->modified);
        QVERIFY(!j->projetoModificado());
        j->refazer();
        QCOMPARE(destino->GetDataText(), fonte->GetDataText());
    }

    // While the field holds uncommitted typing, Ctrl+Z goes to the field's own undo and leaves the
    // project stack empty.
    void ctrlZNoEditor()
    {
        Equipamento *e = abrir(FC10Sala1);
        Var::Variavel *v = variavel(*e, "Ganho proporcional");
        auto *edit = qobject_cast<QLineEdit *>(editor(*j, "Ganho proporcional"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "7");
        // Typing is undone in the field first; nothing was committed.
        ctrl(edit, Qt::Key_Z);
        QCOMPARE(edit->text(), QStringLiteral("2,50"));
        QCOMPARE(j->pilha()->count(), 0);
        QTest::keyClicks(edit, "7");
        sair();
        // The committed value is shown with two decimals and a comma, e.g. "7" becomes "7,00".
        QCOMPARE(v->GetValueAsString(), QStringLiteral("7,00"));
        QCOMPARE(j->pilha()->count(), 1);
        // Back in the committed field, Ctrl+Z is the project's.
        edit = qobject_cast<QLineEdit *>(editor(*j, "Ganho proporcional"));
        edit->setFocus();
        // With no typing pending in the field, Ctrl+Z reaches the project stack, and the field
        // shows the restored value too.
        ctrl(edit, Qt::Key_Z);
        QCOMPARE(v->GetValueAsString(), QStringLiteral("2,50"));
        QCOMPARE(qobject_cast<QLineEdit *>(editor(*j, "Ganho proporcional"))->text(), QStringLiteral("2,50"));
    }

    // LimparHistorico empties the stack but keeps the project's mark, and the undo tooltip then
    // names the reason.
    void pilhaLimpa()
    {
        QVERIFY(abrir(FC10Sala1));
        digitar("Histerese", "2");
        QCOMPARE(j->pilha()->count(), 1);
        // A read from a device (and a device removed or replaced) forgets every step; the
        // project keeps its mark.
        j->LimparHistorico();
        QCOMPARE(j->pilha()->count(), 0);
        QVERIFY(j->projetoModificado());
        QVERIFY(!j->btDesfazer()->isEnabled());
        QVERIFY(j->btDesfazer()->toolTip().contains("Ler um equipamento"));

        digitar("Histerese", "3");
        QCOMPARE(j->pilha()->count(), 1);
        // The two answers and the file name are queued before btAbrir; reopening empties the stack
        // and clears the mark.
        caixas.sim(); // unwritten devices
        caixas.sim(); // unsaved project
        caixas.arquivo(projeto);
        j->btAbrir()->click();
        QCOMPARE(j->pilha()->count(), 0);
        QVERIFY(!j->projetoModificado());
    }

    void leituraLimpa()
    {
        QVERIFY(abrir(FC10Sala1));
        Rede *rede = j->projeto().At(0);
        // Row 0, column 0 of the model is the network, whose menu holds the connect action.
        j->vtRedes()->setCurrentIndex(j->modelo()->index(0, 0));
        j->menuRede().miConectar->trigger();
        QVERIFY(rede->comm->isConnected());
        j->vtRedes()->setCurrentIndex(j->modelo()->indexDoEquip(rede, FC10Sala1));
        QVERIFY(ativa(*j));
        digitar("Histerese", "2");
        QCOMPARE(j->pilha()->count(), 1);
        caixas.sim(); // the unwritten edit is replaced
        Roteiro r;
        // The timer is a child of the dialog, so it goes when the dialog does; it polls every 5 ms
        // and clicks OK only once OK is enabled.
        r << [](QWidget *w) {
            auto *janela = qobject_cast<TJanelaOperacoes *>(w);
            QVERIFY(janela);
            auto *espera = new QTimer(janela);
            QObject::connect(espera, &QTimer::timeout, janela, [janela, espera] {
                if (!janela->btOk()->isEnabled()) return;
                espera->stop();
                janela->btOk()->click();
            });
            espera->start(5);
        };
        j->menuEquip().miLerEquip->trigger();
        QVERIFY(r.terminou());
        // A completed read from the device empties the stack, as LimparHistorico does.
        QCOMPARE(j->pilha()->count(), 0);
        QVERIFY(!j->btDesfazer()->isEnabled());
        // The network row is selected again and the same connect action triggered once more.
        j->vtRedes()->setCurrentIndex(j->modelo()->index(0, 0));
        j->menuRede().miConectar->trigger();
    }

    // The export must equal the lines of the project's golden export that start with one of the
    // two byte prefixes, in the same order, each ending in a newline.
    void exportarCsv()
    {
        QVERIFY(abrir(FC10Sala1));
        const QString arquivo = pasta.caminho("fc10.csv");
        caixas.limpar();
        caixas.arquivo(arquivo);
        j->menuEquip().miExportarEquip->trigger();
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray csv = f.readAll();
        // The device's records of the project's golden export.
        QFile golden(QFINDTESTDATA("../project/data/demonstracao_pt_BR.csv"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QByteArray esperado;
        // If the golden file ends in a newline, split leaves an empty last item, which matches
        // neither prefix and is dropped.
        for (const QByteArray &linha : golden.readAll().split('\n'))
            if (linha.startsWith("\xEF\xBB\xBF") || linha.startsWith("T\xC3\xA9rreo;1;"))
                esperado += linha + '\n';
        QCOMPARE(csv, esperado);
        // The last information message must name the file written.
        QVERIFY(caixas.textos(Mensagens::Tipo::Informacao).last().contains("fc10.csv"));
    }

    // The report is checked through pdftotext run with -layout and writing to standard output; its
    // text is split into pages on form feeds.
    void relatorioPdf()
    {
        QVERIFY(abrir(FC10Sala1));
        const QString arquivo = pasta.caminho("relatorio.pdf");
        caixas.limpar();
        caixas.arquivo(arquivo);
        j->menuEquip().miRelatorio->trigger();
        QVERIFY(QFile::exists(arquivo));
        QProcess p;
        p.start("pdftotext", {"-layout", arquivo, "-"});
        QVERIFY2(p.waitForFinished(60000), "pdftotext (poppler-utils, scripts/setup.sh) did not run");
        QCOMPARE(p.exitCode(), 0);
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(paginas.first().contains("Relatório do projeto"));
        QVERIFY(paginas.first().contains("demonstracao.pjc"));
        // The cover names the project file and a device count of 5.
        QVERIFY(paginas.first().contains(QRegularExpression("Equipamentos\\s+5")));
        // Each device starts a page of its own after the cover.
        int equips = 0;
        for (int r = 0; r < j->projeto().Count(); ++r)
            for (uint32_t i = 0; i < j->projeto().At(r)->equips.Count(); ++i) {
                const Equipamento &e = *j->projeto().At(r)->equips.At(i);
                // A device page starts with its name, a dash and its address, after the cover.
                const QString titulo = e.nome_equip + " — " + e.end_string;
                QVERIFY2(std::any_of(paginas.begin() + 1, paginas.end(),
                                     [&](const QString &pg) { return pg.trimmed().startsWith(titulo); }),
                         qPrintable(titulo));
                ++equips;
            }
        QCOMPARE(equips, 5);
        // The cover plus one page per device is the minimum; a device may take more than one page.
        QVERIFY(paginas.size() >= 1 + equips);
        QVERIFY(texto.contains("FC-10 Sala 1"));
        // Numbered pages.
        QVERIFY(paginas.last().trimmed().endsWith(QString::number(paginas.size())));
    }
};

// The test class is run with the "pt_BR" argument, matching the Portuguese texts expected
// throughout.
TAVIX_GUI_TEST_MAIN(TstBuscaDesfazer, "pt_BR")
#include "tst_buscadesfazer.moc"
