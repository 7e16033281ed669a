#pragma once
#include "TJanelaPadrao.h"
#include "devices/Comparacao.h"

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

// "Comparação com o equipamento": every value where the project's device differs from what the
// device holds, with "Usar valor do equipamento" per row and for all rows.
class TJanelaComparacao : public TJanelaPadrao
{
    Q_OBJECT
public:
    // `usar` sets the project's value of a difference to the device's; it returns the error
    // text, empty on success.
    using Usar = std::function<QString(const Comparacao::Diferenca &)>;
    TJanelaComparacao(QWidget *owner, const QString &titulo, std::vector<Comparacao::Diferenca> diferencas,
                      Usar usar);

    QTableWidget *tabela() const { return m_tabela; }
    // The row's "Usar valor do equipamento" button.
    QPushButton *btUsar(int linha) const;
    QPushButton *btUsarTodos() const { return m_btUsarTodos; }
    QPushButton *btFechar() const { return m_btFechar; }

    enum Coluna { ColGrupo, ColDescricao, ColProjeto, ColEquipamento, ColPadrao, ColUsar, NumColunas };

private:
    void usar(int linha);

    std::vector<Comparacao::Diferenca> m_diferencas;
    Usar m_usar;
    QTableWidget *m_tabela;
    QPushButton *m_btUsarTodos;
    QPushButton *m_btFechar;
};

// The result of comparing a whole network: one row per device.
class TJanelaComparacaoRede : public TJanelaPadrao
{
    Q_OBJECT
public:
    struct Linha {
        QString equipamento;
        QString resultado;
        bool difere = false;
    };
    TJanelaComparacaoRede(QWidget *owner, const QList<Linha> &linhas);
    QTableWidget *tabela() const { return m_tabela; }
    QPushButton *btFechar() const { return m_btFechar; }

private:
    QTableWidget *m_tabela;
    QPushButton *m_btFechar;
};
