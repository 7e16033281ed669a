#include "TJanelaEscolhaEquips.h"
#include "Mensagens.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace
{
enum Coluna { ColDescricao, ColFirmware, ColArquivo };
}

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
    m_lboxEquips->setColumnCount(3);
    m_lboxEquips->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Firmware"), QString()});
    // The file name only serves the caller.
    m_lboxEquips->setColumnHidden(ColArquivo, true);
    m_lboxEquips->header()->setSectionsClickable(false);
    m_lboxEquips->header()->setSectionsMovable(false);
    m_lboxEquips->header()->setStretchLastSection(false);
    m_lboxEquips->setColumnWidth(ColDescricao, 150);
    m_lboxEquips->setColumnWidth(ColFirmware, 1000);
    m_lboxEquips->setRootIsDecorated(false);
    m_lboxEquips->setUniformRowHeights(true);
    m_lboxEquips->setItemsExpandable(false);
    m_lboxEquips->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lboxEquips->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
        auto *item = new QTreeWidgetItem(QStringList{e.nome_equip, e.firmware, e.arquivo});
        // A name cut by the narrow column is read whole, with its firmware, in the hint.
        const QString dica = QStringLiteral("%1\nFirmware %2").arg(e.nome_equip, e.firmware);
        item->setToolTip(ColDescricao, dica);
        item->setToolTip(ColFirmware, dica);
        itens.append(item);
    }
    m_lboxEquips->addTopLevelItems(itens);

    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setObjectName(QStringLiteral("btOk"));

    m_lboxEquips->setGeometry(10, 40, 257, 231);
    coloca(m_btCancelar, 22, 282, 97, 24);
    coloca(m_btOk, 159, 282, 96, 24);
    setTamanhoCliente(277, 315);

    setBotaoCancelar(m_btCancelar);
    setBotaoPadrao(m_btOk);
    connect(m_btOk, &QPushButton::clicked, this, &TJanelaEscolhaEquips::btOkClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaEscolhaEquips::btCancelarClick);
    connect(m_lboxEquips, &QTreeWidget::itemDoubleClicked, this, &TJanelaEscolhaEquips::lboxEquipsDblClick);
    m_lboxEquips->setFocus();
}

QString TJanelaEscolhaEquips::arquivo() const
{
    const QList<QTreeWidgetItem *> selecionados = m_lboxEquips->selectedItems();
    return selecionados.isEmpty() ? QString() : selecionados.constFirst()->text(ColArquivo);
}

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

void TJanelaEscolhaEquips::lboxEquipsDblClick(QTreeWidgetItem *item)
{
    // Only a double-click on an item accepts; the rest of the list does nothing.
    if (item && item->isSelected()) btOkClick();
}
