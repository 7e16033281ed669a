/*
 * Builds the schedule editor. The constructor reads each period of the variable into a row of
 * eight day boxes and two time editors inside a scroll box. btOkClick writes the rows back by the
 * same index. It relies on the variable still having at least as many periods as there are rows.
 * Cancel goes through reject and writes nothing.
 */
#include "TJanelaProgHoraria.h"

#include "DigitacaoHora.h"
#include "common/Regional.h"
#include "model/VarProgHoraria.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimeEdit>

#include <algorithm>

namespace
{
// For example, a stored 25:70 fails QTime::isValid, so the row opens at 00:00, and OK then writes
// 0 and 0 back.
QTime horaValida(int hora, int minuto)
{
    // A stored pair that is no time of day shows as 00:00.
    return QTime::isValid(hora, minuto, 0) ? QTime(hora, minuto) : QTime(0, 0);
}

QTimeEdit *seletorHora(QWidget *pai)
{
    auto *editor = new QTimeEdit(pai);
    // The format is built with the locale's time separator, for example "HH:mm". Without spin
    // buttons, the time changes only by typing.
    editor->setDisplayFormat(QStringLiteral("HH") + Regional::timeSeparator() + QStringLiteral("mm"));
    editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    editor->setAlignment(Qt::AlignCenter);
    DigitacaoHora::preparar(editor);
    return editor;
}
} // namespace

TJanelaProgHoraria::TJanelaProgHoraria(QWidget *owner, Var::VarProgHoraria &variavel)
    : TJanelaPadrao(owner), m_variavel(variavel), m_sboxProg(new QScrollArea(this)),
      m_btOk(new QPushButton(QStringLiteral("OK"), this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setTitulo(QStringLiteral("Programação horária"));
    m_sboxProg->setObjectName(QStringLiteral("sboxProg"));
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_btCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    m_sboxProg->setFrameShape(QFrame::NoFrame);
    m_sboxProg->setBackgroundRole(QPalette::Button);
    m_sboxProg->setWidgetResizable(false);
    // The grid is designed to fit the box's width; only the periods scroll.
    m_sboxProg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *conteudo = new QWidget;
    conteudo->setBackgroundRole(QPalette::Button);
    conteudo->setAutoFillBackground(true);

    // Only as wide as the grid, so the scroll box never scrolls sideways beside its vertical bar.
    int largura = 0;
    int altura = 0;
    QFont fonteCabecalho(QStringLiteral("Calibri"));
    fonteCabecalho.setPixelSize(13);
    // Each header's x position sits over its column. The first eight line up with the day boxes at
    // 70 + 18·j, and the last two line up with the editors at 225 and 304.
    static const struct {
        const char *texto;
        int x;
    } cabecalhos[] = {{"2", 72},  {"3", 91},  {"4", 109}, {"5", 126},      {"6", 144},
                      {"S", 163}, {"D", 180}, {"F", 200}, {"Início", 235}, {"Fim", 320}};
    for (const auto &c : cabecalhos) {
        auto *label = new QLabel(QString::fromUtf8(c.texto), conteudo);
        label->setFont(fonteCabecalho);
        label->move(c.x, 27);
        label->adjustSize();
        // The content width follows the widest header's right edge plus an 8-pixel margin.
        largura = std::max(largura, label->geometry().right() + 8);
    }

    const uint32_t n = m_variavel.GetNumPeriodos();
    m_linhas.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Var::VarProgHoraria::Periodo &p = m_variavel.GetPeriodo(i);
        // Rows are 22 px apart, starting at 43. Row i = 2 sits at y = 43 + 22·2 = 87.
        const int y = PrimeiraLinhaY + PassoLinha * static_cast<int>(i);
        Linha linha;
        linha.rotulo = new QLabel(QStringLiteral("Período ") + QString::number(i + 1), conteudo);
        linha.rotulo->move(9, y + 1);
        linha.rotulo->adjustSize();
        for (int j = 0; j < 8; ++j) {
            auto *caixa = new QCheckBox(conteudo);
            // Bit j of p.dias ticks box j. For example, dias 0x05 ticks boxes 0 and 2.
            caixa->setChecked(p.dias & (1u << j));
            // Boxes are 18 px apart from x = 70. Each is at least 13 px wide, or wider if the
            // style's hint asks for more.
            caixa->setGeometry(70 + 18 * j, y, std::max(13, caixa->sizeHint().width()),
                               caixa->sizeHint().height());
            linha.dias[static_cast<size_t>(j)] = caixa;
        }
        linha.inicio = seletorHora(conteudo);
        linha.fim = seletorHora(conteudo);
        linha.inicio->setTime(horaValida(p.hora_ini, p.min_ini));
        linha.fim->setTime(horaValida(p.hora_fim, p.min_fim));
        // The time editors' width is held between 55 and 77 px, so both fit after the day columns.
        // Their height is 2 px under the hint, but never below 18.
        const int larguraHora = std::clamp(linha.inicio->sizeHint().width(), 55, 77);
        const int alturaHora = std::max(linha.inicio->sizeHint().height() - 2, 18);
        linha.inicio->setGeometry(225, y - 1, larguraHora, alturaHora);
        linha.fim->setGeometry(304, y - 1, larguraHora, alturaHora);
        largura = std::max(largura, linha.fim->geometry().right() + 8);
        altura = std::max(altura, linha.fim->geometry().bottom() + 8);
        m_linhas.push_back(linha);
    }
    // With zero periods the content is still 43 px tall, so the headers stay visible.
    conteudo->resize(largura, std::max(altura, PrimeiraLinhaY));
    m_sboxProg->setWidget(conteudo);
    m_sboxProg->setGeometry(8, 38, 390, 185);

    coloca(m_btCancelar, 110, 228, 82, 25);
    coloca(m_btOk, 213, 228, 82, 25);
    setTamanhoCliente(406, 259);

    setBotaoPadrao(m_btOk);
    setBotaoCancelar(m_btCancelar);
    connect(m_btOk, &QPushButton::clicked, this, &TJanelaProgHoraria::btOkClick);
    // Cancel goes through TJanelaPadrao::reject. canClose is always true here, so the dialog
    // closes with the variable untouched.
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaProgHoraria::reject);
}

void TJanelaProgHoraria::btOkClick()
{
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        const Linha &linha = m_linhas[i];
        // Row i is written into period i, the same index the constructor read it from.
        Var::VarProgHoraria::Periodo &p = m_variavel.GetPeriodo(static_cast<uint32_t>(i));
        uint8_t dias = 0;
        for (size_t j = 0; j < linha.dias.size(); ++j)
            if (linha.dias[j]->isChecked()) dias |= static_cast<uint8_t>(1u << j);
        p.dias = dias;
        // QTime hours and minutes lie in 0..23 and 0..59, so they fit the uint8_t fields.
        p.hora_ini = static_cast<uint8_t>(linha.inicio->time().hour());
        p.min_ini = static_cast<uint8_t>(linha.inicio->time().minute());
        p.hora_fim = static_cast<uint8_t>(linha.fim->time().hour());
        p.min_fim = static_cast<uint8_t>(linha.fim->time().minute());
    }
    accept();
}
