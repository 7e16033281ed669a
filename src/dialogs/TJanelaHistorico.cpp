/*
 * Lists history entries in a read-only table with single-row selection, after reversing the given
 * list so its last entry appears first. Restaurar stays disabled until a row is selected and then
 * accepts the dialog, and the caller reads escolhida(). That method indexes m_entradas by the
 * current row, which matches because the rows are filled from the reversed list in the same order.
 * Fechar rejects the dialog and is only the cancel button; no default button is set.
 */
#include "TJanelaHistorico.h"

#include "common/Regional.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

// m_entradas is initialised before m_tabela because the table's row count comes from its size,
// which depends on the order the members are declared in.
TJanelaHistorico::TJanelaHistorico(QWidget *owner, QList<Historico::Entrada> entradas)
    : TJanelaPadrao(owner), m_entradas(std::move(entradas)),
      m_tabela(new QTableWidget(int(m_entradas.size()), 4, this)),
      m_btRestaurar(new QPushButton(QStringLiteral("Restaurar no projeto"), this)),
      m_btFechar(new QPushButton(QStringLiteral("Fechar"), this))
{
    setObjectName(QStringLiteral("TJanelaHistorico"));
    setTitulo(QStringLiteral("Histórico"));
    // Reversed before the rows are filled, so row i and m_entradas[i] stay the same entry.
    std::reverse(m_entradas.begin(), m_entradas.end());
    m_tabela->setObjectName(QStringLiteral("lvHistorico"));
    m_btRestaurar->setObjectName(QStringLiteral("btRestaurar"));
    m_btFechar->setObjectName(QStringLiteral("btFechar"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Evento"),
                                         QStringLiteral("Modelo"), QStringLiteral("Versão")});
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->verticalHeader()->hide();
    for (int i = 0; i < int(m_entradas.size()); ++i) {
        const auto &e = m_entradas[i];
        // Date in the regional format, then the time to the millisecond, such as a time part of
        // 14:03:07.250.
        const QString textos[] = {Regional::formatDate(e.hora.date(), true) + QLatin1Char(' ') +
                                      e.hora.time().toString(QStringLiteral("HH:mm:ss.zzz")),
                                  e.evento, e.modelo, QString::number(e.v_dados)};
        for (int c = 0; c < 4; ++c)
            m_tabela->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
    m_tabela->resizeColumnsToContents();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    coloca(m_tabela, 8, 38, 584, 260);
    coloca(m_btRestaurar, 8, 306, 180, 25);
    coloca(m_btFechar, 472, 306, 120, 25);
    setTamanhoCliente(600, 340);
    setBotaoCancelar(m_btFechar);
    m_btRestaurar->setEnabled(false);
    // Follows the selection so Restaurar can only accept while escolhida() has something to
    // return.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this,
            [this] { m_btRestaurar->setEnabled(escolhida() != nullptr); });
    connect(m_btRestaurar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btFechar, &QPushButton::clicked, this, &TJanelaHistorico::reject);
}

const Historico::Entrada *TJanelaHistorico::escolhida() const
{
    const int linha = m_tabela->currentRow();
    // The current row can stay set after the selection is cleared, so an empty selection also
    // yields null.
    if (linha < 0 || linha >= m_entradas.size() || m_tabela->selectedItems().isEmpty()) return nullptr;
    return &m_entradas[linha];
}
