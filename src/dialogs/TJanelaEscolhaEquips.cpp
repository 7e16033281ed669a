/*
 * Lists catalogue entries in a single-selection tree, each row holding a name, firmware, a hidden
 * file name and a data version, and accepts only when a row is selected; arquivo() then reads the
 * hidden column of that row. The constructor sizes each visible column to its widest text or
 * header and sizes the list to their sum plus frame and scrollbar. It caps the list at FracaoTela
 * of the screen by narrowing only the name column. The buttons are shifted right by however much
 * the list grew past its minimum width.
 */
#include "TJanelaEscolhaEquips.h"
#include "Mensagens.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace
{
// The list never grows wider than this share of the screen; a longer name is cut and read
// whole in its hint.
constexpr double FracaoTela = 0.8;
// The narrowest the list may be; the buttons' base positions 22 and 159 are laid out for this
// width.
constexpr int LarguraListaMinima = 257;
// Keeps the name column readable even when every name is short.
constexpr int LarguraDescricaoMinima = 150;
} // namespace

TJanelaEscolhaEquips::TJanelaEscolhaEquips(QWidget *owner, const QList<Entrada> &entradas)
    : TJanelaPadrao(owner), m_lboxEquips(new QTreeWidget(this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_btOk(new QPushButton(QStringLiteral("OK"), this))
{
    setTitulo(QStringLiteral("Adicionar equipamento"));

    m_lboxEquips->setObjectName(QStringLiteral("lboxEquips"));
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(12);
    m_lboxEquips->setFont(fonte);
    m_lboxEquips->setColumnCount(4);
    m_lboxEquips->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Firmware"), QString(),
                                   QStringLiteral("Versão de dados")});
    // Moves logical column 3 to visual position 1, so the visual order becomes Descrição, Versão
    // de dados, Firmware, with the hidden file column last.
    m_lboxEquips->header()->moveSection(m_lboxEquips->header()->visualIndex(ColVersao), 1);
    m_lboxEquips->header()->setSectionsClickable(false);
    m_lboxEquips->header()->setSectionsMovable(false);
    m_lboxEquips->header()->setStretchLastSection(false);
    m_lboxEquips->setRootIsDecorated(false);
    m_lboxEquips->setUniformRowHeights(true);
    m_lboxEquips->setItemsExpandable(false);
    m_lboxEquips->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lboxEquips->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lboxEquips->setTextElideMode(Qt::ElideMiddle);
    // The highlight is set to the same grey for the active and inactive groups, so the selection
    // looks the same when the list loses focus.
    QPalette pal = m_lboxEquips->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(grupo, QPalette::Highlight, QColor(200, 200, 200));
        pal.setColor(grupo, QPalette::HighlightedText, Qt::black);
    }
    m_lboxEquips->setPalette(pal);

    QList<QTreeWidgetItem *> itens;
    itens.reserve(entradas.size());
    for (const Entrada &e : entradas) {
        const QString versao = QString::number(e.v_dados);
        auto *item = new QTreeWidgetItem(QStringList{e.nome_equip, e.firmware, e.arquivo, versao});
        item->setTextAlignment(ColVersao, Qt::AlignCenter);
        // The whole name, whatever the column shows of it.
        const QString dica =
            QStringLiteral("%1\nVersão de dados %2, firmware %3").arg(e.nome_equip, versao, e.firmware);
        // Only the three visible columns get the hint; the hidden file column needs none.
        for (int c : {ColDescricao, ColFirmware, ColVersao})
            item->setToolTip(c, dica);
        itens.append(item);
    }
    m_lboxEquips->addTopLevelItems(itens);
    // The file name only serves the caller.
    m_lboxEquips->setColumnWidth(ColArquivo, 0);
    m_lboxEquips->setColumnHidden(ColArquivo, true);

    // Every column as wide as its widest text, the list as wide as its columns (within the screen).
    int colunas = 0;
    // Each width is the largest of text plus 8, header plus 8 and the minimum: a 120-pixel widest
    // name under a 70-pixel header gives max(128, 78, 150) = 150.
    for (int c : {ColDescricao, ColVersao, ColFirmware}) {
        m_lboxEquips->resizeColumnToContents(c);
        const int cabecalho = m_lboxEquips->header()->sectionSizeHint(c);
        const int minima = c == ColDescricao ? LarguraDescricaoMinima : 0;
        m_lboxEquips->setColumnWidth(c, std::max({m_lboxEquips->columnWidth(c) + 8, cabecalho + 8, minima}));
        colunas += m_lboxEquips->columnWidth(c);
    }
    // Room for the frame on both sides plus one vertical scrollbar, reserved whether or not the
    // scrollbar shows.
    const int bordas = 2 * m_lboxEquips->frameWidth() +
                       m_lboxEquips->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lboxEquips);
    int largura = std::max(LarguraListaMinima, colunas + bordas);
    // Uses the owner's screen, or the primary screen when there is no owner; without any screen no
    // cap is applied.
    if (const QScreen *tela = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const int maxima = static_cast<int>(tela->availableGeometry().width() * FracaoTela);
        // With maxima 800 and largura 1000, the name column loses 200 pixels but never drops below
        // 100, and the list becomes 800 wide (or 257 on a very small screen).
        if (largura > maxima) {
            // The name column gives way; the version and firmware stay whole.
            m_lboxEquips->setColumnWidth(
                ColDescricao, std::max(100, m_lboxEquips->columnWidth(ColDescricao) - (largura - maxima)));
            largura = std::max(LarguraListaMinima, maxima);
        }
    }

    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setObjectName(QStringLiteral("btOk"));

    m_lboxEquips->setGeometry(10, 40, largura, 231);
    // The buttons keep their places from the list's right edge.
    const int folga = largura - LarguraListaMinima;
    coloca(m_btCancelar, 22 + folga, 282, 97, 24);
    coloca(m_btOk, 159 + folga, 282, 96, 24);
    setTamanhoCliente(20 + largura, 315);

    setBotaoCancelar(m_btCancelar);
    setBotaoPadrao(m_btOk);
    connect(m_btOk, &QPushButton::clicked, this, &TJanelaEscolhaEquips::btOkClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaEscolhaEquips::btCancelarClick);
    connect(m_lboxEquips, &QTreeWidget::itemDoubleClicked, this, &TJanelaEscolhaEquips::lboxEquipsDblClick);
    m_lboxEquips->setFocus();
}

// Single selection means there is at most one selected item; the file name comes from its hidden
// column.
QString TJanelaEscolhaEquips::arquivo() const
{
    const QList<QTreeWidgetItem *> selecionados = m_lboxEquips->selectedItems();
    return selecionados.isEmpty() ? QString() : selecionados.constFirst()->text(ColArquivo);
}

// OK is also the default button, so Enter takes this same check before accepting.
void TJanelaEscolhaEquips::btOkClick()
{
    if (m_lboxEquips->selectedItems().isEmpty()) {
        Mensagens::erro(QStringLiteral("Por favor, selecione um equipamento"), this);
        return;
    }
    accept();
}

void TJanelaEscolhaEquips::btCancelarClick()
{
    reject();
}

// A double-click goes through btOkClick, so it accepts under the same rule as the button.
void TJanelaEscolhaEquips::lboxEquipsDblClick(QTreeWidgetItem *item)
{
    // Only a double-click on an item accepts; the rest of the list does nothing.
    if (item && item->isSelected()) btOkClick();
}
