/*
 * Builds two read-only table dialogs: one lists each difference between a project's device and the
 * real device, and the other lists per-device results of a network comparison. In the first, each
 * row has its own button that hands the row's difference to the caller's callback. When the
 * callback returns empty error text, the project column shows the device's value and the button is
 * disabled. Because the all-rows button applies only rows whose button is still enabled, a row
 * already applied is never sent again. In both dialogs, Fechar accepts and is also the default and
 * cancel button.
 */
#include "TJanelaComparacao.h"

#include "Mensagens.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

// m_diferencas is initialised before m_tabela because the table's row count is read from it; this
// depends on m_diferencas being declared before m_tabela in the class.
TJanelaComparacao::TJanelaComparacao(QWidget *owner, const QString &titulo,
                                     std::vector<Comparacao::Diferenca> diferencas, Usar aoUsar)
    : TJanelaPadrao(owner), m_diferencas(std::move(diferencas)), m_usar(std::move(aoUsar)),
      m_tabela(new QTableWidget(int(m_diferencas.size()), NumColunas, this)),
      m_btUsarTodos(new QPushButton(QStringLiteral("Usar valor do equipamento em todos"), this)),
      m_btFechar(new QPushButton(QStringLiteral("Fechar"), this))
{
    setObjectName(QStringLiteral("TJanelaComparacao"));
    setTitulo(titulo);
    m_tabela->setObjectName(QStringLiteral("lvDiferencas"));
    m_btUsarTodos->setObjectName(QStringLiteral("btUsarTodos"));
    m_btFechar->setObjectName(QStringLiteral("btFechar"));
    m_tabela->setHorizontalHeaderLabels(
        {QStringLiteral("Grupo"), QStringLiteral("Descrição"), QStringLiteral("Valor no projeto"),
         QStringLiteral("Valor no equipamento"), QStringLiteral("Padrão"), QString()});
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    // Rows follow the vector's order, so row i always shows and applies m_diferencas[i].
    for (int i = 0; i < int(m_diferencas.size()); ++i) {
        const auto &d = m_diferencas[size_t(i)];
        // Five texts fill the five columns before ColUsar (index 5); the last column holds a
        // button instead of an item.
        const QString textos[] = {d.grupo, d.descricao, d.valorA, d.valorB, d.padrao};
        for (int c = 0; c < ColUsar; ++c)
            m_tabela->setItem(i, c, new QTableWidgetItem(textos[c]));
        auto *b = new QPushButton(QStringLiteral("Usar valor do equipamento"), m_tabela);
        b->setObjectName(QStringLiteral("btUsar"));
        // The row index is captured by value, so each button keeps pointing at its own row.
        connect(b, &QPushButton::clicked, this, [this, i] { usar(i); });
        m_tabela->setCellWidget(i, ColUsar, b);
    }
    m_tabela->resizeColumnsToContents();
    coloca(m_tabela, 8, 38, 784, 320);
    coloca(m_btUsarTodos, 8, 366, 260, 25);
    coloca(m_btFechar, 672, 366, 120, 25);
    setTamanhoCliente(800, 400);
    setBotaoPadrao(m_btFechar);
    setBotaoCancelar(m_btFechar);
    connect(m_btFechar, &QPushButton::clicked, this, &QDialog::accept);
    // With three rows where row 1 was already applied, only rows 0 and 2 reach the callback; a row
    // whose callback failed stays enabled, shows its error, and is tried again on the next click.
    connect(m_btUsarTodos, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < int(m_diferencas.size()); ++i)
            if (btUsar(i)->isEnabled()) usar(i);
    });
    // With no differences there is nothing to apply, so the all-rows button starts disabled.
    m_btUsarTodos->setEnabled(!m_diferencas.empty());
}

QPushButton *TJanelaComparacao::btUsar(int linha) const
{
    return qobject_cast<QPushButton *>(m_tabela->cellWidget(linha, ColUsar));
}

void TJanelaComparacao::usar(int linha)
{
    const auto &d = m_diferencas[size_t(linha)];
    // Without a callback the error text is empty, so the row is marked as applied.
    const QString erro = m_usar ? m_usar(d) : QString();
    if (!erro.isEmpty()) {
        Mensagens::erro(erro, this);
        return;
    }
    // Only the shown project value changes; the stored difference keeps its original valorA.
    m_tabela->item(linha, ColProjeto)->setText(d.valorB);
    btUsar(linha)->setEnabled(false);
}

TJanelaComparacaoRede::TJanelaComparacaoRede(QWidget *owner, const QList<Linha> &linhas)
    : TJanelaPadrao(owner), m_tabela(new QTableWidget(int(linhas.size()), 2, this)),
      m_btFechar(new QPushButton(QStringLiteral("Fechar"), this))
{
    setObjectName(QStringLiteral("TJanelaComparacaoRede"));
    setTitulo(QStringLiteral("Comparação com os equipamentos"));
    m_tabela->setObjectName(QStringLiteral("lvEquipamentos"));
    m_btFechar->setObjectName(QStringLiteral("btFechar"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Equipamento"), QStringLiteral("Resultado")});
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    for (int i = 0; i < int(linhas.size()); ++i) {
        m_tabela->setItem(i, 0, new QTableWidgetItem(linhas[i].equipamento));
        m_tabela->setItem(i, 1, new QTableWidgetItem(linhas[i].resultado));
    }
    m_tabela->resizeColumnsToContents();
    // The result column takes whatever width is left after the device names.
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    coloca(m_tabela, 8, 38, 584, 260);
    coloca(m_btFechar, 472, 306, 120, 25);
    setTamanhoCliente(600, 340);
    setBotaoPadrao(m_btFechar);
    setBotaoCancelar(m_btFechar);
    connect(m_btFechar, &QPushButton::clicked, this, &QDialog::accept);
}
