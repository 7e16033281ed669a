// The device pages inside the real main window, on the sample templates: every kind of row is
// shown, edited through its own control with its messages, and the edits come back after the
// project is saved and opened again.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/PainelCabecalho.h"
#include "app/RedesView.h"
#include "devices/Equipamento.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaBitString.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "dialogs/TJanelaProgHoraria.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QTreeWidget>
#include <functional>

using namespace AppFixture;

namespace
{
// A variable as text; a schedule by its periods, since it has no text form.
QString texto(const Var::Variavel &var)
{
    // A schedule is written as its periods joined by ';', each with the days as two zero-padded
    // hex digits and unpadded hours and minutes. For example, Monday and Sunday from 07:15 to
    // 18:45 gives "41 7:15-18:45", and an empty period gives "00 0:0-0:0".
    if (const auto *ph = dynamic_cast<const Var::VarProgHoraria *>(&var)) {
        QStringList periodos;
        for (uint32_t i = 0; i < ph->GetNumPeriodos(); ++i) {
            const auto &p = ph->GetPeriodo(i);
            periodos << QStringLiteral("%1 %2:%3-%4:%5")
                            .arg(p.dias, 2, 16, QLatin1Char('0'))
                            .arg(p.hora_ini)
                            .arg(p.min_ini)
                            .arg(p.hora_fim)
                            .arg(p.min_fim);
        }
        return periodos.join(u';');
    }
    return var.GetValueAsString();
}

// Every row of the pages in order, struct members in place of their struct.
std::vector<Var::Variavel *> linhas(const Equipamento &e, uint32_t grupo)
{
    // The rows of one group, in the order of the group's vars. A struct adds its members one after
    // another and not itself, so every lookup below works on the same rows the pages show.
    std::vector<Var::Variavel *> v;
    for (const auto &var : e.GetGroup(grupo).vars) {
        if (auto *s = dynamic_cast<Var::VarStruct *>(var.get()))
            for (uint32_t m = 0; m < s->Count(); ++m)
                v.push_back(&s->At(m));
        else
            v.push_back(var.get());
    }
    return v;
}

// Gives the first row in any group whose description matches, or nullptr. A description that
// appears twice resolves to the earlier group.
Var::Variavel *variavel(const Equipamento &e, const QString &descricao)
{
    for (uint32_t g = 0; g < e.GetGroupCount(); ++g)
        for (Var::Variavel *v : linhas(e, g))
            if (v->GetDescricao() == descricao) return v;
    return nullptr;
}

// A snapshot of the whole device as "description=text" lines in page order. It is taken before
// saving and compared after reopening, so any row whose value changes or moves fails the test.
QStringList valores(const Equipamento &e)
{
    QStringList t;
    for (uint32_t g = 0; g < e.GetGroupCount(); ++g)
        for (Var::Variavel *v : linhas(e, g))
            t << v->GetDescricao() + u'=' + texto(*v);
    return t;
}

// What an editor shows.
QString mostrado(QWidget *editor)
{
    // Push buttons and any other widget give an empty string. For bit strings and schedules, the
    // reopen check therefore compares empty text, and their values are checked through valores().
    if (auto *e = qobject_cast<QLineEdit *>(editor)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(editor)) return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(editor)) return s->text();
    if (auto *f = qobject_cast<TFrBacnetObj *>(editor))
        return f->comboObject()->currentText() + u'/' + f->editInstance()->text();
    return {};
}

bool vermelho(QWidget *editor)
{
    // A button colours its ButtonText role and other controls their Text role. The colour marks a
    // row whose value is not its default.
    return editor->palette().color(qobject_cast<QPushButton *>(editor) ? QPalette::ButtonText
                                                                       : QPalette::Text) == QColor(Qt::red);
}

// The control the window put in the row of a variable: the widget at x 300, two pixels above
// the row's description label. `pagina` gets the index of its page.
QWidget *editorDaLinha(TMainForm &j, const QString &descricao, int *pagina = nullptr)
{
    // Only the direct children of each scroll area's content widget are searched. The description
    // label must sit at x 64, and the page index is set as soon as the label is found.
    for (int i = 0; i < j.pcEquip()->count(); ++i) {
        auto *sb = qobject_cast<QScrollArea *>(j.pcEquip()->widget(i));
        if (!sb || !sb->widget()) continue;
        QWidget *conteudo = sb->widget();
        for (QLabel *rotulo : conteudo->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (rotulo->text() != descricao || rotulo->x() != 64) continue;
            if (pagina) *pagina = i;
            for (QWidget *w : conteudo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->pos() == QPoint(300, rotulo->y() - 2)) return w;
            // A matching label with no widget at the expected spot ends the search with nullptr
            // instead of trying later pages.
            return nullptr;
        }
    }
    return nullptr;
}

// One edit made through a row's control: the variable's text afterwards, or the message of a
// refused value (the variable then keeps its text).
struct Passo {
    // The text of the row's label, used both to find the control and to find the variable.
    QString descricao;
    // Acts on the control that editorDaLinha found, with the window at hand so it can move the
    // focus away afterwards.
    std::function<void(TMainForm &, QWidget *)> editar;
    // The variable's expected text after the step. For a refused step, this is the value it keeps.
    QString valor;
    // The one error message expected. An empty text is used for accepted steps, which must show no
    // error at all.
    QString erro;
};

// Leaving the control: the focus goes to the tree.
void sair(TMainForm &j)
{
    // Each typing step ends by moving the focus out of the control, as a user tabbing away would.
    // The edit is done by leaving the control, not by the keystrokes alone.
    j.vtRedes()->setFocus();
}

Passo digitar(const QString &d, const QString &t, const QString &valor, const QString &erro = {})
{
    return {d,
            [t](TMainForm &j, QWidget *e) {
                // Select-all makes the typed text replace the old value instead of being inserted
                // into it.
                e->setFocus();
                if (auto *l = qobject_cast<QLineEdit *>(e)) l->selectAll();
                // Dates and times are typed as digits from their first field on.
                if (auto *s = qobject_cast<QDateTimeEdit *>(e)) s->setSelectedSection(s->sectionAt(0));
                QTest::keyClicks(e, t);
                sair(j);
            },
            valor, erro};
}

// A single key on the control, for example Up or Down to move a list to the next entry.
Passo tecla(const QString &d, Qt::Key k, const QString &valor)
{
    return {d,
            [k](TMainForm &j, QWidget *e) {
                e->setFocus();
                QTest::keyClick(e, k);
                sair(j);
            },
            valor,
            {}};
}

// The bit string dialog: the flags given are toggled, then OK.
Passo bits(const QString &d, QList<int> trocar, const QString &valor)
{
    // The toggles are listed by index into the dialog's flag boxes. A flag toggled twice in the
    // list would end where it started.
    return {d,
            [trocar](TMainForm &, QWidget *e) {
                // The handler is queued before the button is clicked, since the click opens the
                // dialog it works on. terminou() is checked afterwards, so a dialog that never
                // appeared fails the step.
                Roteiro r;
                r << [trocar](QWidget *w) {
                    auto *dlg = qobject_cast<TJanelaBitString *>(w);
                    QVERIFY(dlg);
                    for (int i : trocar)
                        dlg->caixas()[size_t(i)]->toggle();
                    dlg->btOk()->click();
                };
                qobject_cast<QPushButton *>(e)->click();
                QVERIFY(r.terminou());
            },
            valor,
            {}};
}

// The schedule dialog: the first period on Monday and Sunday from 07:15 to 18:45, then OK.
Passo programacao(const QString &d, const QString &valor)
{
    return {d,
            [](TMainForm &, QWidget *e) {
                Roteiro r;
                r << [](QWidget *w) {
                    auto *dlg = qobject_cast<TJanelaProgHoraria *>(w);
                    QVERIFY(dlg);
                    // Only the first period line is set. The expected text shows boxes 0 and 6 as
                    // bits 0 and 6 of the days, 0x41, with the other three periods left empty.
                    const auto &linha = dlg->linhas().front();
                    linha.dias[0]->setChecked(true);
                    linha.dias[6]->setChecked(true);
                    linha.inicio->setTime(QTime(7, 15));
                    linha.fim->setTime(QTime(18, 45));
                    dlg->btOk()->click();
                };
                qobject_cast<QPushButton *>(e)->click();
                QVERIFY(r.terminou());
            },
            valor,
            {}};
}

// The BACnet frame: the type list moved by `passos` entries with the keyboard (0: left alone),
// then the instance typed.
Passo bacnet(const QString &d, int passos, const QString &instancia, uint32_t valor)
{
    // The expected value is the combined object id, written as a decimal number.
    return {d,
            [passos, instancia](TMainForm &j, QWidget *e) {
                auto *f = qobject_cast<TFrBacnetObj *>(e);
                QVERIFY(f);
                f->comboObject()->setFocus();
                // Each Down moves the type list one entry from where it stood, so the resulting
                // type depends on the variable's stored type.
                for (int i = 0; i < passos; ++i)
                    QTest::keyClick(f->comboObject(), Qt::Key_Down);
                f->editInstance()->setFocus();
                f->editInstance()->selectAll();
                QTest::keyClicks(f->editInstance(), instancia);
                sair(j);
            },
            QString::number(valor),
            {}};
}

// The type goes into the bits above the low 22 bits, which hold the instance. For example,
// objetoId(3, 77) = 3 × 4194304 + 77 = 12582989.
constexpr uint32_t objetoId(uint32_t tipo, uint32_t instancia)
{
    return (tipo << 22) | instancia;
}
} // namespace

class TstPaginasJanela : public QObject
{
    Q_OBJECT

    Pasta pasta;
    Caixas caixas;

    // A network is added on the Simulador interface, then a device of the given model and firmware
    // at address 5. The result is the node focado() gives after the last dialog, or an invalid
    // index if any dialog step did not run.
    QModelIndex adicionarEquip(TMainForm &j, const QString &modelo, const QString &firmware)
    {
        Roteiro r;
        r << [](QWidget *w) {
            auto *d = qobject_cast<TJanelaAddEditRede *>(w);
            QVERIFY(d);
            d->cbInterface()->setCurrentIndex(d->cbInterface()->findText(QStringLiteral("Simulador")));
            d->edDesc()->setText(QStringLiteral("R"));
            d->btOk()->click();
        };
        j.btAddRede()->click();
        // Without the network there is nothing to add a device to, so the second script is never
        // queued.
        if (!r.terminou()) return {};
        r << [=](QWidget *w) {
            auto *d = qobject_cast<TJanelaEscolhaEquips *>(w);
            QVERIFY(d);
            // Several items can share a model name, so the firmware in column 1 picks the one to
            // select.
            for (QTreeWidgetItem *item : d->lboxEquips()->findItems(modelo, Qt::MatchExactly, 0))
                if (item->text(1) == firmware) d->lboxEquips()->setCurrentItem(item);
            d->btOk()->click();
        } << [](QWidget *w) {
            // The third dialog is found by the object name of its address spin box and accepted
            // directly.
            w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(5);
            qobject_cast<QDialog *>(w)->accept();
        };
        j.btAddEquip()->click();
        return r.terminou() ? j.focado() : QModelIndex();
    }

    // A bold tree node is how the window marks a device with unsaved changes.
    static bool negrito(const QModelIndex &node) { return node.data(Qt::FontRole).value<QFont>().bold(); }

    // Shows every row of the device, edits it through the window, saves, opens the file in a
    // new window and finds every edit again, in the variables and on the pages.
    void editarSalvarReabrir(const QString &modelo, const QString &firmware, const QList<Passo> &recusas,
                             const QList<Passo> &edicoes)
    {
        // Each window gets the test options. ativa() is checked before any clicks, so the keyboard
        // and focus steps reach the window.
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        QVERIFY(ativa(*j));
        const QModelIndex node = adicionarEquip(*j, modelo, firmware);
        Equipamento *e = j->modelo()->equipDe(node);
        QVERIFY(e);
        // Offscreen, nothing gives the window back its activation when a dialog closes.
        QVERIFY(ativa(*j));

        // One page per group, one row per variable with the control of its type.
        QCOMPARE(j->tbEquip()->count(), int(e->GetGroupCount()));
        QCOMPARE(j->pcEquip()->count(), int(e->GetGroupCount()));
        for (uint32_t g = 0; g < e->GetGroupCount(); ++g) {
            QCOMPARE(j->tbEquip()->tabText(int(g)), e->GetGroup(g).descricao);
            for (Var::Variavel *v : linhas(*e, g)) {
                // Separators are skipped because they have no control in their row.
                if (v->GetTipo() == Var::TipoSeparador) continue;
                int pagina = -1;
                QWidget *editor = editorDaLinha(*j, v->GetDescricao(), &pagina);
                QVERIFY2(editor, qPrintable(v->GetDescricao()));
                QCOMPARE(pagina, int(g));
                // The expected control for each type: a combo for lists, date and time edits, a
                // button that opens a dialog for schedules and bit strings, the BACnet frame, and
                // a line edit for every other type.
                const bool certo = [&] {
                    switch (v->GetTipo()) {
                    case Var::TipoLista:
                        return qobject_cast<QComboBox *>(editor) != nullptr;
                    case Var::TipoDate:
                        return qobject_cast<QDateEdit *>(editor) != nullptr;
                    case Var::TipoTime:
                        return qobject_cast<QTimeEdit *>(editor) != nullptr;
                    case Var::TipoProgHoraria:
                    case Var::TipoBitString:
                        return qobject_cast<QPushButton *>(editor) != nullptr;
                    case Var::TipoBacnetObject:
                        return qobject_cast<TFrBacnetObj *>(editor) != nullptr;
                    default:
                        return qobject_cast<QLineEdit *>(editor) != nullptr;
                    }
                }();
                QVERIFY2(certo, qPrintable(v->GetDescricao()));
                // Right after loading, every row holds its default, so no control may be red yet.
                QVERIFY(!vermelho(editor));
            }
        }

        // The firmware is part of the file name, so the two data rows of cc400 write separate
        // files.
        const QString arquivo = pasta.caminho(QStringLiteral("paginas_") + firmware + QStringLiteral(".pjc"));
        // caixas is cleared and handed the file before the save click. Saving here makes the
        // project unmodified, so the refused steps can prove they mark nothing.
        caixas.limpar();
        caixas.arquivo(arquivo);
        j->btSalvar()->click();
        QVERIFY(!j->projetoModificado());

        // Refused values: the message, the old value back, nothing marked.
        for (const Passo &p : recusas) {
            int pagina = -1;
            QWidget *editor = editorDaLinha(*j, p.descricao, &pagina);
            QVERIFY2(editor, qPrintable(p.descricao));
            QVERIFY(ativa(*j));
            // The page is raised first, so the control is visible and can take the focus.
            j->tbEquip()->setCurrentIndex(pagina);
            const QString antes = mostrado(editor);
            caixas.limpar();
            p.editar(*j, editor);
            // Exactly one error is expected, with the step's own text.
            QCOMPARE(caixas.textos(Mensagens::Tipo::Erro), QStringList{p.erro});
            // The variable keeps its old text, and the control shows what it showed before typing.
            QCOMPARE(texto(*variavel(*e, p.descricao)), p.valor);
            QCOMPARE(mostrado(editor), antes);
            QVERIFY(!e->modified);
            QVERIFY(!negrito(node));
            // The panel title carries no '*' while the project is unmodified.
            QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes"));
        }

        // Accepted values: the device bold, the project modified, the control coloured.
        QMap<QString, QString> vistos;
        caixas.limpar();
        for (const Passo &p : edicoes) {
            int pagina = -1;
            QWidget *editor = editorDaLinha(*j, p.descricao, &pagina);
            QVERIFY2(editor, qPrintable(p.descricao));
            QVERIFY(ativa(*j));
            j->tbEquip()->setCurrentIndex(pagina);
            // The stacked pages follow the tab bar, so the two indices must agree after the
            // switch.
            QCOMPARE(j->pcEquip()->currentIndex(), pagina);
            p.editar(*j, editor);
            // On failure, any errors are joined into the failure text.
            QVERIFY2(caixas.textos(Mensagens::Tipo::Erro).isEmpty(),
                     qPrintable(caixas.textos(Mensagens::Tipo::Erro).join(u'\n')));
            Var::Variavel *v = variavel(*e, p.descricao);
            QCOMPARE(texto(*v), p.valor);
            // The BACnet frame is left out of the colour check. Every other control must be red
            // exactly when its value is no longer the default.
            if (v->GetTipo() != Var::TipoBacnetObject) QCOMPARE(vermelho(editor), !v->IsDefault());
            // A later step on the same row overwrites this, so only the last shown text is checked
            // after reopening.
            vistos[p.descricao] = mostrado(editor);
        }
        // The device is marked, its node is bold and the title gains '*' only after all accepted
        // steps.
        QVERIFY(e->modified);
        QVERIFY(negrito(node));
        QCOMPARE(j->pfRedes()->texto(), QStringLiteral("Redes*"));
        // The expected values for the reopened project, taken before saving.
        const QStringList editados = valores(*e);

        caixas.limpar();
        // A successful save reports exactly one information message and clears the modified state.
        j->btSalvar()->click();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Informacao),
                 QStringList{QStringLiteral("Projeto salvo com sucesso.")});
        QVERIFY(!j->projetoModificado());
        // The first window is destroyed before a second one opens the same file, so nothing can
        // carry over in memory.
        j.reset();

        auto k = std::make_unique<TMainForm>(opcoesDeTeste());
        QVERIFY(ativa(*k));
        caixas.limpar();
        caixas.arquivo(arquivo);
        k->btAbrir()->click();
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
        // The reopened device is the first child of the first network, the only device added
        // above.
        const QModelIndex reaberto = k->modelo()->index(0, 0, k->modelo()->index(0, 0));
        Equipamento *r = k->modelo()->equipDe(reaberto);
        QVERIFY(r);
        QCOMPARE(valores(*r), editados);
        // Selecting the device builds its pages in the new window before the controls are looked
        // up.
        k->vtRedes()->setCurrentIndex(reaberto);
        QCOMPARE(k->tbEquip()->count(), int(r->GetGroupCount()));
        for (auto it = vistos.cbegin(); it != vistos.cend(); ++it) {
            QWidget *editor = editorDaLinha(*k, it.key());
            QVERIFY2(editor, qPrintable(it.key()));
            QCOMPARE(mostrado(editor), it.value());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode for QStandardPaths is turned on before the folder is prepared and the
        // message boxes are installed.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta.preparar({}));
        caixas.instalar();
    }
    // The message responder installed by caixas is removed once all tests are done.
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    void fc10Raw()
    {
        // The range in the setpoint message, 100 to 300, is not in the units typed: 35.0 is
        // refused by it while 20.0 stands. A zero IP is refused for "Endereço IP", although
        // "Gateway" below accepts it.
        const QList<Passo> recusas{
            digitar(QStringLiteral("Tempo mínimo ligado"), QStringLiteral("5000"), QStringLiteral("180"),
                    QStringLiteral("Valor da variável 'Tempo mínimo ligado' deve estar entre 0 e 3600")),
            digitar(QStringLiteral("Setpoint de aquecimento"), QStringLiteral("35.0"), QStringLiteral("20.0"),
                    QStringLiteral("Valor da variável 'Setpoint de aquecimento' deve estar entre 100 e 300")),
            digitar(QStringLiteral("Histerese"), QStringLiteral("9"), QStringLiteral("1,0"),
                    QStringLiteral("Valor da variável 'Histerese' deve estar entre 0 e 5")),
            digitar(QStringLiteral("Senha do usuário"), QStringLiteral("12AB"), QStringLiteral("0000"),
                    QStringLiteral("''12AB'' is not a valid integer value")),
            digitar(QStringLiteral("Endereço IP"), QStringLiteral("0.0.0.0"), QStringLiteral("3232235620"),
                    QStringLiteral("Não é permitido configurar IP com valor zerado")),
        };
        const QList<Passo> edicoes{
            digitar(QStringLiteral("Nome do equipamento"), QStringLiteral("Fancoil 7"),
                    QStringLiteral("Fancoil 7")),
            digitar(QStringLiteral("Local de instalação"), QStringLiteral("Sala 12"),
                    QStringLiteral("Sala 12")),
            digitar(QStringLiteral("Senha do usuário"), QStringLiteral("4321"), QStringLiteral("4321")),
            tecla(QStringLiteral("Modo de operação"), Qt::Key_Up, QStringLiteral("3")),
            tecla(QStringLiteral("Velocidade do ventilador"), Qt::Key_Down, QStringLiteral("1")),
            digitar(QStringLiteral("Setpoint de refrigeração"), QStringLiteral("22.5"),
                    QStringLiteral("22.5")),
            digitar(QStringLiteral("Correção do sensor"), QStringLiteral("-1.5"), QStringLiteral("-1.5")),
            digitar(QStringLiteral("Histerese"), QStringLiteral("1,5"), QStringLiteral("1,5")),
            digitar(QStringLiteral("Tempo mínimo ligado"), QStringLiteral("300"), QStringLiteral("300")),
            digitar(QStringLiteral("Horas de funcionamento"), QStringLiteral("4000000000"),
                    QStringLiteral("4000000000")),
            digitar(QStringLiteral("Data de instalação"), QStringLiteral("31121999"),
                    QStringLiteral("31/12/1999")),
            digitar(QStringLiteral("Próxima limpeza do filtro"), QStringLiteral("1503"),
                    QStringLiteral("15/03")),
            digitar(QStringLiteral("Hora de ligar"), QStringLiteral("0730"), QStringLiteral("07:30")),
            digitar(QStringLiteral("Hora de desligar"), QStringLiteral("191530"), QStringLiteral("19:15:30")),
            tecla(QStringLiteral("Protocolo"), Qt::Key_Down, QStringLiteral("1")),
            tecla(QStringLiteral("Velocidade da porta"), Qt::Key_Down, QStringLiteral("96")),
            digitar(QStringLiteral("Endereço IP"), QStringLiteral("192.168.0.150"),
                    QStringLiteral("3232235670")),
            digitar(QStringLiteral("Gateway"), QStringLiteral("0.0.0.0"), QStringLiteral("0")),
            bacnet(QStringLiteral("Objeto do setpoint"), 1, QStringLiteral("77"), objetoId(3, 77)),
            bits(QStringLiteral("Alarmes habilitados"), {5}, QStringLiteral("111101000000")),
            bits(QStringLiteral("Entradas invertidas"), {0, 7}, QStringLiteral("10000001")),
        };
        editarSalvarReabrir(QStringLiteral("Controlador de Fancoil FC-10"), QStringLiteral("2.04"), recusas,
                            edicoes);
    }

    // The two data versions of the vxconfigs sample: struct members, schedules, an empty date.
    void cc400_data()
    {
        // Each data row gives a firmware of the same model, the label of its differential row, and
        // the upper bound its heating setpoint message shows.
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("diferencial");
        QTest::addColumn<QString>("maxAquecimento");
        QTest::newRow("v3") << QStringLiteral("3.10") << QStringLiteral("Banda morta")
                            << QStringLiteral("300");
        QTest::newRow("v4") << QStringLiteral("3.20") << QStringLiteral("Diferencial")
                            << QStringLiteral("260");
    }
    void cc400()
    {
        QFETCH(QString, firmware);
        QFETCH(QString, diferencial);
        QFETCH(QString, maxAquecimento);
        const QList<Passo> recusas{
            digitar(QStringLiteral("Umidade máxima"), QStringLiteral("20"), QStringLiteral("70"),
                    QStringLiteral("Valor da variável 'Umidade máxima' deve estar entre 30 e 95")),
            digitar(QStringLiteral("Setpoint de aquecimento"), QStringLiteral("31.0"), QStringLiteral("20.0"),
                    QStringLiteral("Valor da variável 'Setpoint de aquecimento' deve estar entre 100 e ") +
                        maxAquecimento),
            digitar(QStringLiteral("Velocidade mínima"), QStringLiteral("101"), QStringLiteral("20"),
                    QStringLiteral("Valor da variável 'Velocidade mínima' deve estar entre 0 e 100")),
            digitar(QStringLiteral("Endereço IP"), QStringLiteral("0.0.0.0"), QStringLiteral("167772210"),
                    QStringLiteral("Não é permitido configurar IP com valor zerado")),
        };
        // The password comes back padded to four digits, so "77" gives "0077". The Delete step
        // gives the empty date, whose text is 30/12/1899. The second BACnet row types an instance
        // of 5000000 but expects 4194302 in the id. The expected schedule is the one programacao()
        // sets.
        QList<Passo> edicoes{
            digitar(QStringLiteral("Nome do controlador"), QStringLiteral("Sala 3"),
                    QStringLiteral("Sala 3")),
            digitar(QStringLiteral("Senha do usuário"), QStringLiteral("77"), QStringLiteral("0077")),
            tecla(QStringLiteral("Modo de operação"), Qt::Key_Up, QStringLiteral("3")),
            // A date, then the empty date again with Delete.
            digitar(QStringLiteral("Data de instalação"), QStringLiteral("04071998"),
                    QStringLiteral("04/07/1998")),
            tecla(QStringLiteral("Data de instalação"), Qt::Key_Delete, QStringLiteral("30/12/1899")),
            digitar(QStringLiteral("Setpoint de refrigeração"), QStringLiteral("21.5"),
                    QStringLiteral("21.5")),
            digitar(diferencial, QStringLiteral("2,5"), QStringLiteral("2,5")),
            digitar(QStringLiteral("Umidade máxima"), QStringLiteral("80"), QStringLiteral("80")),
            bits(QStringLiteral("Alarmes habilitados"), {0, 9}, QStringLiteral("0111110001")),
            tecla(QStringLiteral("Velocidade da porta"), Qt::Key_Down, QStringLiteral("76800")),
            digitar(QStringLiteral("Gateway"), QStringLiteral("10.0.0.254"), QStringLiteral("167772414")),
            digitar(QStringLiteral("Instância do dispositivo BACnet"), QStringLiteral("4194302"),
                    QStringLiteral("4194302")),
            // Only the instance: the type stays.
            bacnet(QStringLiteral("Temperatura ambiente"), 0, QStringLiteral("12"), objetoId(0, 12)),
            bacnet(QStringLiteral("Setpoint ativo"), 2, QStringLiteral("5000000"), objetoId(4, 4194302)),
            programacao(QStringLiteral("Horário de ocupação"),
                        QStringLiteral("41 7:15-18:45;00 0:0-0:0;00 0:0-0:0;00 0:0-0:0")),
            digitar(QStringLiteral("Velocidade mínima"), QStringLiteral("25"), QStringLiteral("25")),
            digitar(QStringLiteral("Rampa"), QStringLiteral("7,5"), QStringLiteral("7,5")),
            digitar(QStringLiteral("Pós-ventilação"), QStringLiteral("0010"), QStringLiteral("00:10")),
            bits(QStringLiteral("Opções"), {1}, QStringLiteral("1100")),
        };
        // The last edit depends on the firmware, since each version has a row the other lacks.
        if (firmware == QStringLiteral("3.10"))
            edicoes << digitar(QStringLiteral("Hora da sincronização diária"), QStringLiteral("043015"),
                               QStringLiteral("04:30:15"));
        else
            edicoes << digitar(QStringLiteral("Temperatura mínima de insuflamento"), QStringLiteral("15.5"),
                               QStringLiteral("15.5"));
        editarSalvarReabrir(QStringLiteral("Controlador de Climatização CC-400"), firmware, recusas, edicoes);
    }
};

TAVIX_GUI_TEST_MAIN(TstPaginasJanela, "pt_BR")
#include "tst_paginasjanela.moc"
