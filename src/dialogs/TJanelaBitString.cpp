/*
 * Shows one check box per bit of a bit-string variable, set out in columns of BitsPorColuna boxes.
 * Each box is checked from the variable's text: a '1' as character i checks bit i. OK rebuilds the
 * text from the boxes in order and writes it into the variable. If the variable refuses the value,
 * an error is shown and the dialog stays open.
 */
#include "TJanelaBitString.h"

#include "common/UserError.h"
#include "dialogs/Mensagens.h"
#include "model/VarBitString.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace
{
constexpr int Margem = 16;
constexpr int Topo = 42;
constexpr int LarguraColuna = 80;
constexpr int AlturaLinha = 22;
} // namespace

TJanelaBitString::TJanelaBitString(QWidget *owner, Var::VarBitString &variavel)
    : TJanelaPadrao(owner), m_variavel(variavel), m_btOk(new QPushButton(QStringLiteral("OK"), this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setTitulo(variavel.GetDescricao().isEmpty() ? QStringLiteral("Configurar bits")
                                                : variavel.GetDescricao());
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_btCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    QPalette branco = palette();
    branco.setColor(QPalette::WindowText, Qt::white);

    const QString texto = m_variavel.GetValueAsString();
    const int n = m_variavel.num_bits;
    int larguraColuna = LarguraColuna;
    for (int i = 0; i < n; ++i) {
        auto *caixa = new QCheckBox(QStringLiteral("Bit ") + QString::number(i), this);
        caixa->setObjectName(QStringLiteral("cbBit") + QString::number(i));
        caixa->setPalette(branco);
        // When the text is shorter than num_bits, the remaining boxes stay unchecked.
        caixa->setChecked(i < texto.size() && texto.at(i) == QLatin1Char('1'));
        // Every column is as wide as the widest box plus 8, and never less than 80.
        larguraColuna = std::max(larguraColuna, caixa->sizeHint().width() + 8);
        m_caixas.push_back(caixa);
    }
    // Example: 12 bits give 2 columns of up to 8 rows. With 0 bits the dialog still keeps room for
    // one column and one row.
    const int colunas = std::max(1, (n + BitsPorColuna - 1) / BitsPorColuna);
    const int linhas = std::min(std::max(n, 1), BitsPorColuna);
    for (int i = 0; i < n; ++i)
        coloca(m_caixas[static_cast<size_t>(i)], Margem + (i / BitsPorColuna) * larguraColuna,
               Topo + (i % BitsPorColuna) * AlturaLinha, larguraColuna - 8, 17);

    // Never narrower than two 97-pixel buttons with 20 pixels between them, plus the margins: 246
    // pixels.
    const int largura = std::max(2 * Margem + colunas * larguraColuna, 2 * Margem + 2 * 97 + 20);
    const int yBotoes = Topo + linhas * AlturaLinha + 12;
    // The two buttons sit 10 pixels either side of the centre.
    coloca(m_btCancelar, largura / 2 - 10 - 97, yBotoes, 97, 25);
    coloca(m_btOk, largura / 2 + 10, yBotoes, 97, 25);
    setTamanhoCliente(largura, yBotoes + 25 + 8);

    setBotaoPadrao(m_btOk);
    setBotaoCancelar(m_btCancelar);
    connect(m_btOk, &QPushButton::clicked, this, &TJanelaBitString::btOkClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaBitString::reject);
}

void TJanelaBitString::btOkClick()
{
    QString texto;
    texto.reserve(static_cast<qsizetype>(m_caixas.size()));
    for (const QCheckBox *caixa : m_caixas)
        texto.append(caixa->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
    try {
        m_variavel.SetValueAsString(texto);
    } catch (const UserError &e) {
        Mensagens::erro(e.message(), this);
        return;
    }
    accept();
}
