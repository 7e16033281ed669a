#pragma once
#include "TJanelaPadrao.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Adicionar rede": the interface of a new network and its description.
class TJanelaAddEditRede : public TJanelaPadrao
{
    Q_OBJECT
public:
    // One loaded interface plug-in, in registry order.
    struct Interface {
        QString descricao; // as the plug-in describes itself
        QString chave;     // its registry key (plug-in file name)
    };

    TJanelaAddEditRede(QWidget *owner, const QList<Interface> &interfaces);

    QString descricaoInterface() const; // the chosen item's text
    QString chaveInterface() const;     // the chosen item's key
    QString descricao() const;          // the typed description, as typed

    QComboBox *cbInterface() const { return m_cbInterface; }
    QLineEdit *edDesc() const { return m_edDesc; }
    QPushButton *btOk() const { return m_btOk; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    void btOkClick();

    QLabel *m_lbInterface;
    QComboBox *m_cbInterface;
    QLabel *m_lbDesc;
    QLineEdit *m_edDesc;
    QPushButton *m_btCancelar;
    QPushButton *m_btOk;
};
