#pragma once
#include "TJanelaPadrao.h"

#include <QList>
#include <QString>
#include <cstdint>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Adicionar equipamento": picks the template of a new device from the catalogue's entries.
class TJanelaEscolhaEquips : public TJanelaPadrao
{
    Q_OBJECT
public:
    // One catalogue entry, in catalogue order.
    struct Entrada {
        QString nome_equip;
        QString firmware;
        QString arquivo;
        uint32_t v_dados = 0; // tells two versions of one model apart
    };
    // Logical columns of the list; the version is shown between the model and the firmware.
    enum Coluna { ColDescricao, ColFirmware, ColArquivo, ColVersao };

    TJanelaEscolhaEquips(QWidget *owner, const QList<Entrada> &entradas);

    // The chosen template's file name; empty while nothing is selected.
    QString arquivo() const;

    QTreeWidget *lboxEquips() const { return m_lboxEquips; }
    QPushButton *btOk() const { return m_btOk; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    void btOkClick();
    void btCancelarClick();
    void lboxEquipsDblClick(QTreeWidgetItem *item);

    QTreeWidget *m_lboxEquips;
    QPushButton *m_btCancelar;
    QPushButton *m_btOk;
};
