// Undo and redo of the project's edits, and finding a variable on the device pages.
#include "ComandosDesfazer.h"
#include "EditorPaginas.h"
#include "Guardado.h"
#include "PainelCabecalho.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "devices/Equipamento.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QUndoStack>

namespace
{
// Appended to a button's tooltip when it has nothing to undo or redo.
const QString SemHistorico =
    QStringLiteral("Ler um equipamento, remover ou substituir um equipamento e abrir "
                   "ou fechar um projeto apagam o histórico.");

// A schedule's periods make no readable hint: the variable alone is named.
QString textoPasso(const Var::Variavel &var, const QString &antes, const QString &depois)
{
    constexpr int Maximo = 40;
    // Example: either value of 41 characters or more gives just "<description> alterado".
    if (antes.size() > Maximo || depois.size() > Maximo)
        return QStringLiteral("%1 alterado").arg(var.GetDescricao());
    return QStringLiteral("%1 %2 → %3").arg(var.GetDescricao(), antes, depois);
}

// Esc in the search field clears it.
class EscLimpa : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !edit->text().isEmpty()) {
            edit->clear();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void TMainForm::montarHistorico()
{
    m_pilha = new QUndoStack(this);
    auto *acDesfazer = new QAction(QStringLiteral("Desfazer"), this);
    acDesfazer->setObjectName(QStringLiteral("acDesfazer"));
    acDesfazer->setShortcuts({QKeySequence::Undo});
    auto *acRefazer = new QAction(QStringLiteral("Refazer"), this);
    acRefazer->setObjectName(QStringLiteral("acRefazer"));
    acRefazer->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Added to the window with WindowShortcut, so the keys work whichever child has the focus.
    for (QAction *a : {acDesfazer, acRefazer}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(acDesfazer, &QAction::triggered, this, guardado([this] { desfazer(); }));
    connect(acRefazer, &QAction::triggered, this, guardado([this] { refazer(); }));
    connect(m_btDesfazer, &QPushButton::clicked, this, guardado([this] { desfazer(); }));
    connect(m_btRefazer, &QPushButton::clicked, this, guardado([this] { refazer(); }));
    // Each move through the stack updates the buttons' state and texts and the unsaved mark.
    connect(m_pilha, &QUndoStack::indexChanged, this, [this] {
        atualizarBotoesHistorico();
        atualizarMarcaProjeto();
    });
    connect(m_pilha, &QUndoStack::cleanChanged, this, [this] { atualizarMarcaProjeto(); });
    connect(m_paginas.get(), &EditorPaginas::valorAlterado, this,
            [this](Equipamento *e, Var::Variavel *v, const QString &a, const QString &d, const QString &am,
                   const QString &dm) { Guard::run([&] { empilharValor(e, v, a, d, am, dm); }); });
    atualizarBotoesHistorico();
}

void TMainForm::empilharValor(Equipamento *equip, Var::Variavel *var, const QString &antes,
                              const QString &depois, const QString &antesMostrado,
                              const QString &depoisMostrado)
{
    // QUndoStack::push runs the command's redo() at once; the callback makes each undo or redo
    // select and show the changed device and variable.
    m_pilha->push(
        new ComandoValor(equip, var, antes, depois, textoPasso(*var, antesMostrado, depoisMostrado),
                         [this](Equipamento *e, const Var::Variavel *v) { mostrarAlteracao(e, v); }));
}

void TMainForm::atualizarBotoesHistorico()
{
    m_btDesfazer->setEnabled(m_pilha->canUndo());
    m_btRefazer->setEnabled(m_pilha->canRedo());
    m_btDesfazer->setToolTip(m_pilha->canUndo()
                                 ? QStringLiteral("Desfazer: %1 (Ctrl+Z)").arg(m_pilha->undoText())
                                 : QStringLiteral("Nada a desfazer. ") + SemHistorico);
    m_btRefazer->setToolTip(m_pilha->canRedo()
                                ? QStringLiteral("Refazer: %1 (Ctrl+Shift+Z)").arg(m_pilha->redoText())
                                : QStringLiteral("Nada a refazer. ") + SemHistorico);
}

void TMainForm::atualizarMarcaProjeto()
{
    if (m_encerrando) return;
    // Unsaved when a change happened outside the stack or the stack is away from its clean index.
    const bool valor = m_modificadoForaDaPilha || (m_pilha && !m_pilha->isClean());
    // Label and title change only on a real transition.
    if (valor == m_projetoModificado) return;
    m_projetoModificado = valor;
    m_pfRedes->setTexto(valor ? QStringLiteral("Redes*") : QStringLiteral("Redes"));
    atualizarTitulo();
}

void TMainForm::desfazer()
{
    // Typing not yet committed becomes a step of its own first; then no editor keeps the
    // focus, so rebuilding the pages commits nothing more.
    commitFocused();
    if (!m_pilha->canUndo()) return;
    // Moving focus to the tree first means the page rebuild the step causes finds no editor to
    // commit.
    m_vtRedes->setFocus(Qt::OtherFocusReason);
    m_pilha->undo();
}

void TMainForm::refazer()
{
    commitFocused();
    // Same order as desfazer: commit, check, move focus, then step.
    if (!m_pilha->canRedo()) return;
    m_vtRedes->setFocus(Qt::OtherFocusReason);
    m_pilha->redo();
}

void TMainForm::LimparHistorico()
{
    if (!m_pilha) return;
    // What the steps changed is still unsaved.
    if (m_projetoModificado) m_modificadoForaDaPilha = true;
    m_pilha->clear();
    atualizarMarcaProjeto();
    atualizarBotoesHistorico();
}

void TMainForm::mostrarAlteracao(Equipamento *equip, const Var::Variavel *var)
{
    // The first network holding the device is used; a device found in none does nothing.
    for (int i = 0; i < m_projeto->Count(); ++i) {
        Rede *rede = m_projeto->At(i);
        const int posicao = rede->equips.IndexOf(equip);
        if (posicao < 0) continue;
        const QModelIndex node = m_modelo->indexDoEquip(rede, posicao);
        m_modelo->atualizar(node);
        // Setting the current index builds the pages; for the row already current they are rebuilt
        // explicitly, since the index does not change.
        if (focado() != node)
            m_vtRedes->setCurrentIndex(node); // builds its pages
        else
            reconstruirPaginas();
        if (var && m_paginas) m_paginas->MostrarVariavel(var);
        return;
    }
}

void TMainForm::montarBusca()
{
    // Ctrl+F selects the whole search text, so typing replaces it.
    auto *ctrlF = new QShortcut(QKeySequence::Find, this);
    ctrlF->setContext(Qt::WindowShortcut);
    connect(ctrlF, &QShortcut::activated, this, [this] {
        m_edBusca->setFocus(Qt::ShortcutFocusReason);
        m_edBusca->selectAll();
    });
    // The filter is parented to the field and deleted with it.
    m_edBusca->installEventFilter(new EscLimpa(m_edBusca));
    connect(m_edBusca, &QLineEdit::textChanged, this, guardado([this] { filtrar(); }));
    connect(m_cbSomenteAlterados, &QCheckBox::toggled, this, guardado([this] { filtrar(); }));
    connect(m_edBusca, &QLineEdit::returnPressed, this, guardado([this] {
                if (m_paginas)
                    m_paginas->ProximaOcorrencia(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
            }));
    connect(m_paginas.get(), &EditorPaginas::buscaAtualizada, this, [this] {
        // No filter or no device shown clears the counter.
        if (!m_paginas || !m_paginas->filtroAtivo() || !m_paginas->equipamento()) {
            m_lbBusca->clear();
            return;
        }
        const int n = m_paginas->ocorrencias();
        // ocorrenciaAtual is zero-based: the first of 5 matches shows "1 de 5".
        m_lbBusca->setText(
            n == 0 ? QStringLiteral("Nenhuma variável encontrada")
                   : QStringLiteral("%1 de %2")
                         .arg(QString::number(m_paginas->ocorrenciaAtual() + 1), QString::number(n)));
    });
}

void TMainForm::filtrar()
{
    if (!m_paginas) return;
    // Text and the changed-only box are applied together, so either control refilters with both.
    m_paginas->Filtrar(m_edBusca->text(), m_cbSomenteAlterados->isChecked());
}
