#pragma once
#include "TJanelaPadrao.h"

class QLabel;
class QPushButton;

// "Ajuste de relógio": shows a device's date and time before its clock is set from the computer's.
class TJanelaDataHora : public TJanelaPadrao
{
    Q_OBJECT
public:
    // `dataHora` on the platform scale (days since 30/12/1899), as the plug-in gave it.
    TJanelaDataHora(QWidget *owner, double dataHora);
    ~TJanelaDataHora() override;

    QLabel *lbData() const { return m_lbData; }
    QLabel *lbHora() const { return m_lbHora; }
    QPushButton *btAjustar() const { return m_btAjustar; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    QLabel *m_lbData;
    QLabel *m_lbHora;
    QLabel *m_lbTexto;
    QPushButton *m_btCancelar;
    QPushButton *m_btAjustar;
};
