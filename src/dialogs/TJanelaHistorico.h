#pragma once
#include "TJanelaPadrao.h"
#include "devices/Historico.h"

class QPushButton;
class QTableWidget;

// "Histórico": the blocks kept for one device, newest first; "Restaurar no projeto" accepts
// the dialog with the chosen event.
class TJanelaHistorico : public TJanelaPadrao
{
    Q_OBJECT
public:
    TJanelaHistorico(QWidget *owner, QList<Historico::Entrada> entradas);

    // The chosen event; null when none is selected.
    const Historico::Entrada *escolhida() const;

    QTableWidget *tabela() const { return m_tabela; }
    QPushButton *btRestaurar() const { return m_btRestaurar; }
    QPushButton *btFechar() const { return m_btFechar; }

private:
    QList<Historico::Entrada> m_entradas;
    QTableWidget *m_tabela;
    QPushButton *m_btRestaurar;
    QPushButton *m_btFechar;
};
