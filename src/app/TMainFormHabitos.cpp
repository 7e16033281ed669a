// What a user expects of a desktop window: shortcuts, a first-run panel, recent projects, a
// caption naming the project file, tree columns that keep the width the user gave them.
#include "Guardado.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "common/Configuracoes.h"
#include "common/Folders.h"
#include "common/Guard.h"
#include "devices/Equipamento.h"
#include "dialogs/Mensagens.h"
#include "project/Projeto.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QString TextoBoasVindas =
    QStringLiteral("Nenhum projeto aberto. Abra um projeto com o botão \"Abrir projeto\" (Ctrl+O),\n"
                   "ou adicione uma rede com o botão \"Adicionar rede\" e nela os equipamentos.");

QString arquivoDemonstracao()
{
    // The demonstration project sits under the program's folder.
    return QDir(Folders::programDir()).filePath(QStringLiteral("Exemplos/demonstracao.pjc"));
}
} // namespace

void TMainForm::montarHabitos()
{
    auto atalho = [this](const QKeySequence &tecla, QWidget *alvo, Qt::ShortcutContext contexto,
                         std::function<void()> acao) {
        // Each shortcut is parented to its target widget, which owns it; `contexto` decides
        // whether it fires anywhere in the window or only with the target focused.
        auto *s = new QShortcut(tecla, alvo);
        s->setContext(contexto);
        connect(s, &QShortcut::activated, this, guardado(std::move(acao)));
    };
    atalho(QKeySequence(Qt::CTRL | Qt::Key_O), this, Qt::WindowShortcut, [this] { btAbrirClick(); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_S), this, Qt::WindowShortcut, [this] { btSalvarClick(); });
    atalho(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, Qt::WindowShortcut,
           [this] { btSalvarComoClick(); });
    // F5 reads whatever the tree has focused; see teclaAtualizar.
    atalho(QKeySequence(Qt::Key_F5), this, Qt::WindowShortcut, [this] { teclaAtualizar(); });
    // The keyboard moves between the tree and the pages without walking every button between.
    atalho(QKeySequence(Qt::Key_F6), this, Qt::WindowShortcut, [this] { alternarPainel(); });
    // Shift+F6 does the same toggle as F6, since there are only two panes.
    atalho(QKeySequence(Qt::SHIFT | Qt::Key_F6), this, Qt::WindowShortcut, [this] { alternarPainel(); });
    // Closing from the keyboard, with the same questions as the window's close button.
    atalho(QKeySequence(Qt::CTRL | Qt::Key_Q), this, Qt::WindowShortcut, [this] { close(); });
    // Delete and the menu keys belong to the tree: in an editor they keep their usual meaning.
    atalho(QKeySequence(Qt::Key_Delete), m_vtRedes, Qt::WidgetShortcut, [this] { btDelRedeEquipClick(); });
    atalho(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_vtRedes, Qt::WidgetShortcut, [this] { teclaMenu(); });
    // Both Shift+F10 and the Menu key open the tree's context menu at its current row.
    atalho(QKeySequence(Qt::Key_Menu), m_vtRedes, Qt::WidgetShortcut, [this] { teclaMenu(); });

    // The menu is rebuilt each time it opens, so it reflects the recent list at that moment.
    m_menuRecentes = new QMenu(this);
    m_menuRecentes->setObjectName(QStringLiteral("menuRecentes"));
    connect(m_menuRecentes, &QMenu::aboutToShow, this, guardado([this] { preencherRecentes(); }));
    // Becomes a drop-down of the Open button.
    m_btAbrir->setMenu(m_menuRecentes);

    // The first-run panel over the empty page area.
    m_pBoasVindas = new QWidget(m_pBkg);
    m_pBoasVindas->setObjectName(QStringLiteral("pBoasVindas"));
    auto *col = new QVBoxLayout(m_pBoasVindas);
    col->setContentsMargins(20, 20, 20, 20);
    auto *texto = new QLabel(TextoBoasVindas, m_pBoasVindas);
    texto->setObjectName(QStringLiteral("lbBoasVindas"));
    texto->setWordWrap(true);
    col->addWidget(texto);
    // Alt+D: the first step needs no mouse either.
    auto *demo = new QPushButton(QStringLiteral("Abrir projeto de &demonstração"), m_pBoasVindas);
    demo->setObjectName(QStringLiteral("btDemonstracao"));
    demo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(demo, &QPushButton::clicked, this, guardado([this] { abrirDemonstracao(); }));
    col->addWidget(demo);
    col->addStretch(1);
    // The cast requires m_pBkg's layout to be a QVBoxLayout; index 0 puts the panel above the page
    // area.
    static_cast<QVBoxLayout *>(m_pBkg->layout())->insertWidget(0, m_pBoasVindas);

    // The panel's visibility is recomputed on every row insertion, removal or reset of the model.
    auto atualizar = [this] { atualizarBoasVindas(); };
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, atualizar);
    connect(m_modelo, &QAbstractItemModel::rowsRemoved, this, atualizar);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, atualizar);

    // Columns start at their usual widths; a width the user gives is kept for the next run.
    QHeaderView *cab = m_vtRedes->header();
    // The last section is left alone; each other column takes its stored width, with its current
    // width as the fallback.
    for (int c = 0; c < cab->count() - 1; ++c)
        cab->resizeSection(c, Configuracoes::larguraColuna(c, cab->sectionSize(c)));
    // A single-shot 500 ms timer: a drag emits many sectionResized signals, and each restarts it,
    // so widths are saved once, 500 ms after the last.
    auto *gravar = new QTimer(this);
    gravar->setSingleShot(true);
    gravar->setInterval(500);
    connect(gravar, &QTimer::timeout, this, [cab] {
        for (int c = 0; c < cab->count() - 1; ++c)
            Configuracoes::setLarguraColuna(c, cab->sectionSize(c));
    });
    connect(cab, &QHeaderView::sectionResized, this, [gravar, cab](int, int, int) {
        // Resizes while the header is hidden do not restart the save.
        if (cab->isVisible()) gravar->start();
    });
}

void TMainForm::atualizarBoasVindas()
{
    // Before montarHabitos creates the panel there is nothing to show or hide.
    if (!m_pBoasVindas) return;
    // A null project counts as empty; the panel and the page area are never shown together.
    const bool vazio = !m_projeto || m_projeto->Count() == 0;
    m_pBoasVindas->setVisible(vazio);
    m_pcEquip->setVisible(!vazio);
}

void TMainForm::atualizarTitulo()
{
    QString titulo = m_tituloBase;
    // The bare base title appears only with no file, no change and no network. Example: a modified
    // "obra.pjc" gives "obra.pjc* - " plus the base; a new project with a network gives "Sem
    // título - " plus the base.
    if (!m_arquivoProjeto.isEmpty() || m_projetoModificado || (m_projeto && m_projeto->Count() > 0)) {
        const QString nome = m_arquivoProjeto.isEmpty() ? QStringLiteral("Sem título")
                                                        : QFileInfo(m_arquivoProjeto).fileName();
        titulo = (m_projetoModificado ? nome + u'*' : nome) + QStringLiteral(" - ") + m_tituloBase;
    }
    setWindowTitle(titulo);
}

void TMainForm::preencherRecentes()
{
    m_menuRecentes->clear();
    const QStringList recentes = Configuracoes::projetosRecentes();
    if (recentes.isEmpty()) {
        // A disabled item keeps an empty menu from looking broken.
        m_menuRecentes->addAction(QStringLiteral("Nenhum projeto recente"))->setEnabled(false);
        return;
    }
    for (const QString &arquivo : recentes) {
        QAction *a = m_menuRecentes->addAction(QFileInfo(arquivo).fileName());
        a->setToolTip(arquivo);
        a->setStatusTip(arquivo);
        // The path is captured by value, so each action opens its own file.
        connect(a, &QAction::triggered, this, guardado([this, arquivo] { abrirRecente(arquivo); }));
    }
    m_menuRecentes->setToolTipsVisible(true);
}

void TMainForm::abrirRecente(const QString &arquivo)
{
    // A vanished file is dropped from the recent list before the message, so it disappears from
    // the next showing.
    if (!QFileInfo(arquivo).isFile()) {
        Configuracoes::removerRecente(arquivo);
        Mensagens::erro(QStringLiteral("O arquivo \"%1\" não existe mais.").arg(arquivo), this);
        return;
    }
    // The file is checked before podeTrocarProjeto, so a missing file does not ask about saving
    // first.
    if (!podeTrocarProjeto()) return;
    AbrirProjeto(arquivo);
}

void TMainForm::abrirDemonstracao()
{
    const QString arquivo = arquivoDemonstracao();
    if (!QFileInfo(arquivo).isFile()) {
        Mensagens::erro(QStringLiteral("O projeto de demonstração \"%1\" não foi encontrado.").arg(arquivo),
                        this);
        return;
    }
    if (!podeTrocarProjeto()) return;
    AbrirProjeto(arquivo);
    if (m_arquivoProjeto != arquivo) return; // refused, with its message
    // A copy: the program folder may be read-only, and the example stays as shipped.
    m_arquivoProjeto.clear();
    // Keeps the example out of the recent projects.
    Configuracoes::removerRecente(QFileInfo(arquivo).absoluteFilePath());
    atualizarTitulo();
}

void TMainForm::teclaAtualizar()
{
    const QModelIndex node = focado();
    // A device row reads that device, a network row reads the whole network, anything else only
    // informs.
    if (m_modelo->equipDe(node))
        comando(&TMainForm::miLerEquipClick, true)();
    else if (m_modelo->GetRede(node))
        comando(&TMainForm::miLerRedeClick, true)();
    else
        Mensagens::informa(QStringLiteral("Selecione uma rede ou um equipamento para ler."), this);
}

void TMainForm::alternarPainel()
{
    QWidget *foco = focusWidget();
    // A hidden page area counts as having no page.
    QWidget *pagina = m_pcEquip->isVisible() ? m_pcEquip->currentWidget() : nullptr;
    const bool naPagina = pagina && foco && (foco == pagina || pagina->isAncestorOf(foco));
    // From inside the page, or with no page, focus goes to the tree; with no current row the first
    // one is chosen so the keys have a target.
    if (naPagina || !pagina) {
        // Leaving the editor commits its value, as a click on the tree would.
        m_vtRedes->setFocus(Qt::ShortcutFocusReason);
        if (!m_vtRedes->currentIndex().isValid() && m_modelo->rowCount() > 0)
            m_vtRedes->setCurrentIndex(m_modelo->index(0, 0));
        return;
    }
    // The first editor the page shows (with a filter on, the first row found).
    for (QWidget *w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain()) {
        if (pagina->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // No such editor: the page itself takes the focus.
    pagina->setFocus(Qt::ShortcutFocusReason);
}

void TMainForm::teclaMenu()
{
    const QModelIndex node = m_vtRedes->currentIndex();
    const QRect area = m_vtRedes->visualRect(node);
    // With no current row the menu opens near the tree's top-left corner.
    vtRedesContextPopup(node.isValid() ? area.center() : QPoint(4, 4));
}
