/*
 * Declares the replication dialog. Its answers are read through quantidade and configurarEnderecos
 * once it closes, and its getters expose the controls. textoAviso is static, so the warning text
 * is available without an instance.
 */
#pragma once
#include "TJanelaPadrao.h"

class BalaoAviso;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Replicar equipamentos": how many copies of a device to make and whether to give them addresses.
class TJanelaReplicar : public TJanelaPadrao
{
    Q_OBJECT
public:
    static constexpr int QuantidadeMaxima = 1000; // copies of one replication
    // This is passed to the balloon as how long the warning stays shown.
    static constexpr int DuracaoAviso = 15000;

    explicit TJanelaReplicar(QWidget *owner);

    int quantidade() const;
    bool configurarEnderecos() const;

    QSpinBox *seQuantidade() const { return m_seQuantidade; }
    QCheckBox *cbEnd() const { return m_cbEnd; }
    BalaoAviso *bhAviso() const { return m_bhAviso; }
    QPushButton *btOk() const { return m_btOk; }
    QPushButton *btCancelar() const { return m_btCancelar; }

    static QString textoAviso();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Connected to toggled; `marcado` is the box's new state.
    void cbEndClick(bool marcado);

    QLabel *m_label1;
    QLabel *m_label2;
    QSpinBox *m_seQuantidade;
    QCheckBox *m_cbEnd;
    QPushButton *m_btOk;
    QPushButton *m_btCancelar;
    // The balloon is created with the dialog as its owner and is shown or withdrawn as the box is
    // ticked or unticked.
    BalaoAviso *m_bhAviso;
};
