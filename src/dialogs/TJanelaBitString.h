#pragma once
#include "TJanelaPadrao.h"

#include <vector>

class QCheckBox;
class QPushButton;
namespace Var
{
class VarBitString;
}

// Flags of a bit string variable, one check box per flag ("Bit 0" ...); OK writes them through
// the variable's text form, Cancel changes nothing.
class TJanelaBitString : public TJanelaPadrao
{
    Q_OBJECT
public:
    static constexpr int BitsPorColuna = 8;

    TJanelaBitString(QWidget *owner, Var::VarBitString &variavel);

    const std::vector<QCheckBox *> &caixas() const { return m_caixas; }
    QPushButton *btOk() const { return m_btOk; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    void btOkClick();

    Var::VarBitString &m_variavel;
    std::vector<QCheckBox *> m_caixas;
    QPushButton *m_btOk;
    QPushButton *m_btCancelar;
};
