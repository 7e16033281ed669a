#pragma once
#include "TJanelaPadrao.h"

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimeEdit;
namespace Var
{
class VarProgHoraria;
}

// "Programação horária": the periods of a schedule variable as a grid of day boxes and start
// and end times; OK writes every row back into its period, Cancel leaves the variable alone.
class TJanelaProgHoraria : public TJanelaPadrao
{
    Q_OBJECT
public:
    // Controls of one period's row; owned by the scroll box, referenced here.
    struct Linha {
        QLabel *rotulo = nullptr;
        std::array<QCheckBox *, 8> dias{};
        QTimeEdit *inicio = nullptr;
        QTimeEdit *fim = nullptr;
    };

    static constexpr int PrimeiraLinhaY = 43;
    static constexpr int PassoLinha = 22;

    TJanelaProgHoraria(QWidget *owner, Var::VarProgHoraria &variavel);

    QScrollArea *sboxProg() const { return m_sboxProg; }
    const std::vector<Linha> &linhas() const { return m_linhas; }
    QPushButton *btOk() const { return m_btOk; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    void btOkClick();

    Var::VarProgHoraria &m_variavel;
    QScrollArea *m_sboxProg;
    QPushButton *m_btOk;
    QPushButton *m_btCancelar;
    std::vector<Linha> m_linhas;
};
