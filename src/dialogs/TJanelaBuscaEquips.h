#pragma once
#include "TJanelaPadrao.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

class BalaoAviso;
struct EquipInfo;
class QLabel;
class QProgressBar;
class QPushButton;
class QSizeGrip;
class QTreeWidget;
class QTreeWidgetItem;
class Rede;

// "Procura de equipamentos na rede": the addresses the interface's search reports, each
// identified on the interface's pool while the search goes on; the user checks the new devices
// to import. Rows that cannot be imported are coloured and refuse to be checked.
class TJanelaBuscaEquips : public TJanelaPadrao
{
    Q_OBJECT
public:
    // Columns of lvEquips: the caption and the sub-items after it; the last three are hidden.
    enum Coluna { ColNome, ColEndereco, ColFirmware, ColLocal, ColId, ColVersao, ColStatus, Colunas };

    static const QColor CorRepetido;  // "r"
    static const QColor CorSemInfo;   // "i"
    static const QColor CorSemModelo; // "t"

    // One checked row, as the import needs it.
    struct Selecionado {
        QString nome;
        int32_t endereco = 0;
        QString local;
        uint32_t id_equip = 0;
        uint32_t v_dados = 0;
    };

    // `rede` is borrowed and must have an interface.
    TJanelaBuscaEquips(QWidget *owner, Rede &rede);
    // Stops the search; identifications still running drop their results.
    ~TJanelaBuscaEquips() override;

    // The checked rows in list order.
    QList<Selecionado> selecionados() const;
    bool procurando() const { return m_procurando; }
    const QList<int32_t> &encontrados() const { return m_encontrados; }

    QTreeWidget *lvEquips() const { return m_lvEquips; }
    QProgressBar *aniBusca() const { return m_aniBusca; }
    QLabel *lbProcurando() const { return m_lbProcurando; }
    QPushButton *btSelTudo() const { return m_btSelTudo; }
    QPushButton *btParar() const { return m_btParar; }
    QPushButton *btImportar() const { return m_btImportar; }
    QPushButton *btCancelar() const { return m_btCancelar; }
    BalaoAviso *bhAviso() const { return m_bhAviso; }

    // What the search reports, on the main thread; -1 ends the search.
    void SearchCallback(int32_t address);
    // An identification's result for its row.
    void equipInfo(const EquipInfo &info);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void iniciarBusca();
    void btPararClick();
    void btSelTudoClick();
    void btImportarClick();
    void lvEquipsItemChanged(QTreeWidgetItem *item, int column);
    void pintar(QTreeWidgetItem *item);
    void posicionar();

    Rede &m_rede;
    QList<int32_t> m_encontrados;
    bool m_procurando = false;
    bool m_recusando = false;

    QTreeWidget *m_lvEquips;
    QProgressBar *m_aniBusca;
    QLabel *m_lbProcurando;
    QPushButton *m_btSelTudo;
    QPushButton *m_btParar;
    QPushButton *m_btImportar;
    QPushButton *m_btCancelar;
    QSizeGrip *m_grip;
    BalaoAviso *m_bhAviso;
};
