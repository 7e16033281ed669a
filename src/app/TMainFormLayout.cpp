// The main window's controls and their look.
#include "Icones.h"
#include "PainelCabecalho.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "TabBarConfig.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QColor SombraEscura(105, 105, 105); // 3D dark shadow
const QColor BarraMenu(240, 240, 240);    // menu bar

// Builds one button of the left pane's row at a fixed 37×20 with a 16×16 glyph. The object name
// lets it be found and styled by name, and the parent makes Qt delete it with the pane.
QPushButton *botao(QWidget *pai, const char *nome, Icones::Glifo glifo, const QString &dica)
{
    auto *b = new QPushButton(pai);
    b->setObjectName(QLatin1String(nome));
    QFont fonte(QStringLiteral("Arial Narrow"));
    fonte.setPixelSize(19);
    fonte.setBold(true);
    b->setFont(fonte);
    b->setIcon(Icones::glifo(glifo));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(37, 20);
    b->setToolTip(dica);
    // With tab-only focus, a mouse click leaves the keyboard focus where it was, usually the tree,
    // while Tab still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

// Creates every child widget and keeps the ones other methods reach in members. Every widget is
// parented to this window or one of its panes, so Qt frees them all with the window.
void TMainForm::montarJanela()
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(Versao);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    // Without auto-fill the palette's Window colour is not painted. The dark grey shows only in
    // the 10 px outer margins and the 10 px splitter handle, because the panes cover the rest.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SombraEscura);
    setPalette(pal);
    setMinimumSize(660, 520);
    // The starting width of 1037 is the figure the splitter's initial sizes at the end are
    // computed from.
    resize(1037, 520);

    auto *raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(10);
    m_splitter->setOpaqueResize(true);
    // Together with the panes' minimum widths of 340 and 200, this keeps either pane from being
    // dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    raiz->addWidget(m_splitter);

    // Left pane: title, the six buttons, the tree.
    m_pRedes = new QWidget(m_splitter);
    m_pRedes->setObjectName(QStringLiteral("pRedes"));
    // The left pane stays between 340 and 600 px wide whatever the splitter or window does.
    m_pRedes->setMinimumWidth(340);
    m_pRedes->setMaximumWidth(600);
    auto *colRedes = new QVBoxLayout(m_pRedes);
    colRedes->setContentsMargins(0, 0, 0, 0);
    colRedes->setSpacing(0);
    m_pfRedes = new PainelCabecalho(QStringLiteral("Redes"), m_pRedes);
    m_pfRedes->setObjectName(QStringLiteral("pfRedes"));
    colRedes->addWidget(m_pfRedes);
    colRedes->addSpacing(6);

    auto *botoes = new QHBoxLayout;
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->setSpacing(5);
    // A split button: a click opens, its arrow lists the recent projects.
    m_btAbrir = new QToolButton(m_pRedes);
    m_btAbrir->setObjectName(QStringLiteral("btAbrir"));
    m_btAbrir->setIcon(Icones::glifo(Icones::Abrir));
    m_btAbrir->setIconSize(QSize(16, 16));
    m_btAbrir->setFixedSize(50, 20);
    m_btAbrir->setToolTip(QStringLiteral("Abrir projeto..."));
    m_btAbrir->setFocusPolicy(Qt::TabFocus);
    m_btAbrir->setPopupMode(QToolButton::MenuButtonPopup);
    m_btSalvar = botao(m_pRedes, "btSalvar", Icones::Salvar, QStringLiteral("Salvar projeto..."));
    m_btSalvarComo =
        botao(m_pRedes, "btSalvarComo", Icones::SalvarComo, QStringLiteral("Salvar projeto como..."));
    m_btDelRedeEquip =
        botao(m_pRedes, "btDelRedeEquip", Icones::Remover, QStringLiteral("Remover rede ou equipamento."));
    m_btAddRede = botao(m_pRedes, "btAddRede", Icones::AddRede, QStringLiteral("Adicionar rede."));
    m_btAddEquip = botao(m_pRedes, "btAddEquip", Icones::AddEquip, QStringLiteral("Adicionar equipamento."));
    // Starts disabled, unlike every other button in the row.
    m_btAddEquip->setEnabled(false);
    // Undo and redo get no tooltip here, unlike the other buttons.
    m_btDesfazer = botao(m_pRedes, "btDesfazer", Icones::Desfazer, QString());
    m_btRefazer = botao(m_pRedes, "btRefazer", Icones::Refazer, QString());
    botoes->addWidget(m_btAbrir);
    botoes->addWidget(m_btSalvar);
    botoes->addWidget(m_btSalvarComo);
    botoes->addWidget(m_btDesfazer);
    botoes->addWidget(m_btRefazer);
    // The stretch pushes remove, add network and add device to the right edge; open, save,
    // save-as, undo and redo stay on the left.
    botoes->addStretch(1);
    botoes->addWidget(m_btDelRedeEquip);
    botoes->addWidget(m_btAddRede);
    botoes->addWidget(m_btAddEquip);
    colRedes->addLayout(botoes);
    colRedes->addSpacing(5);

    // The model is parented to the window, not to the view, so it lives as long as the window
    // does.
    m_modelo = new RedesModel(this);
    m_vtRedes = new RedesView(m_pRedes);
    m_vtRedes->setObjectName(QStringLiteral("vtRedes"));
    m_vtRedes->setModel(m_modelo);
    // The three column widths add up to 353 (201 + 100 + 52), the same width the splitter first
    // gives the left pane.
    m_vtRedes->header()->resizeSection(RedesModel::ColNome, 201);
    m_vtRedes->header()->resizeSection(RedesModel::ColEndereco, 100);
    m_vtRedes->header()->resizeSection(RedesModel::ColLocal, 52);
    // Stretch 1 makes the tree take all the height left under the title and the button row.
    colRedes->addWidget(m_vtRedes, 1);

    // Right pane: device title, tabs, pages, template update strip.
    m_pEquip = new QWidget(m_splitter);
    m_pEquip->setObjectName(QStringLiteral("pEquip"));
    m_pEquip->setMinimumWidth(200);
    auto *colEquip = new QVBoxLayout(m_pEquip);
    colEquip->setContentsMargins(0, 0, 0, 0);
    colEquip->setSpacing(0);
    m_pfNomeEquip = new PainelCabecalho(QStringLiteral("Equipamento"), m_pEquip);
    m_pfNomeEquip->setObjectName(QStringLiteral("pfNomeEquip"));
    colEquip->addWidget(m_pfNomeEquip);

    // Finding a variable over every page of the device.
    auto *pBusca = new QWidget(m_pEquip);
    pBusca->setObjectName(QStringLiteral("pBusca"));
    // Auto-fill paints the light menu-bar colour behind the strip instead of the dark window grey.
    // Black text keeps the label and check box readable on it.
    pBusca->setAutoFillBackground(true);
    QPalette palBusca = pBusca->palette();
    palBusca.setColor(QPalette::Window, BarraMenu);
    palBusca.setColor(QPalette::WindowText, Qt::black);
    pBusca->setPalette(palBusca);
    auto *linhaBusca = new QHBoxLayout(pBusca);
    linhaBusca->setContentsMargins(6, 4, 6, 4);
    linhaBusca->setSpacing(8);
    m_edBusca = new QLineEdit(pBusca);
    m_edBusca->setObjectName(QStringLiteral("edBusca"));
    m_edBusca->setPlaceholderText(QStringLiteral("Procurar variável (Ctrl+F)"));
    m_edBusca->setClearButtonEnabled(true);
    m_edBusca->setToolTip(QStringLiteral("Filtra as variáveis de todas as abas por descrição, unidade, "
                                         "informação ou valor. Enter vai para a próxima; Esc limpa."));
    // Narrow enough for the strip to fit the pane at the window's minimum size.
    m_edBusca->setMinimumWidth(100);
    m_lbBusca = new QLabel(pBusca);
    m_lbBusca->setObjectName(QStringLiteral("lbBusca"));
    m_cbSomenteAlterados = new QCheckBox(QStringLiteral("Somente alterados"), pBusca);
    m_cbSomenteAlterados->setObjectName(QStringLiteral("cbSomenteAlterados"));
    m_cbSomenteAlterados->setToolTip(
        QStringLiteral("Mostra somente as variáveis cujo valor difere do padrão (em vermelho)."));
    // The edit and the count label share the spare width 2:1; the check box keeps its natural
    // width.
    linhaBusca->addWidget(m_edBusca, 2);
    linhaBusca->addWidget(m_lbBusca, 1);
    linhaBusca->addWidget(m_cbSomenteAlterados);
    colEquip->addWidget(pBusca);
    m_tbEquip = new TabBarConfig(m_pEquip);
    m_tbEquip->setObjectName(QStringLiteral("tbEquip"));
    colEquip->addWidget(m_tbEquip);

    // The page stack sits inside this light panel. Giving the stack the same palette means a page
    // without a background of its own shows light grey, not the window's dark grey.
    m_pBkg = new QWidget(m_pEquip);
    m_pBkg->setObjectName(QStringLiteral("pBkg"));
    m_pBkg->setAutoFillBackground(true);
    QPalette palBkg = m_pBkg->palette();
    palBkg.setColor(QPalette::Window, BarraMenu);
    m_pBkg->setPalette(palBkg);
    auto *colBkg = new QVBoxLayout(m_pBkg);
    colBkg->setContentsMargins(0, 0, 0, 0);
    m_pcEquip = new QStackedWidget(m_pBkg);
    m_pcEquip->setObjectName(QStringLiteral("pcEquip"));
    m_pcEquip->setAutoFillBackground(true);
    m_pcEquip->setPalette(palBkg);
    colBkg->addWidget(m_pcEquip);
    // Stretch 1 hands the right pane's spare height to the pages, below the fixed-height title,
    // search strip and tab bar.
    colEquip->addWidget(m_pBkg, 1);

    m_PanelTemplates = new QWidget(m_pEquip);
    m_PanelTemplates->setObjectName(QStringLiteral("PanelTemplates"));
    m_PanelTemplates->setAutoFillBackground(true);
    m_PanelTemplates->setPalette(palBkg);
    auto *linhaTemplates = new QHBoxLayout(m_PanelTemplates);
    linhaTemplates->setContentsMargins(8, 4, 8, 4);
    m_LabelTemplates = new QLabel(QStringLiteral("Atualizando Templates"), m_PanelTemplates);
    m_LabelTemplates->setObjectName(QStringLiteral("LabelTemplates"));
    m_ProgressBarTemplates = new QProgressBar(m_PanelTemplates);
    m_ProgressBarTemplates->setObjectName(QStringLiteral("ProgressBarTemplates"));
    // Progress is a percentage from 0 to 100, starting empty.
    m_ProgressBarTemplates->setRange(0, 100);
    m_ProgressBarTemplates->setValue(0);
    m_ProgressBarTemplates->setFixedHeight(16);
    linhaTemplates->addWidget(m_LabelTemplates);
    linhaTemplates->addWidget(m_ProgressBarTemplates, 1);
    // The strip is already in the layout while hidden, so making it visible adds it at the bottom
    // of the right pane without any relayout code.
    m_PanelTemplates->setVisible(false);
    colEquip->addWidget(m_PanelTemplates);

    m_splitter->addWidget(m_pRedes);
    m_splitter->addWidget(m_pEquip);
    // With stretch factors 0 and 1, a window resize changes only the right pane, and the left pane
    // keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Worked example: the 1037 px starting width, minus 20 for the two 10 px margins, minus 353
    // for the left pane, minus the 10 px handle, leaves 654 for the right pane.
    m_splitter->setSizes({353, 1037 - 20 - 353 - 10});
}
