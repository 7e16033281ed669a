#include "PainelCabecalho.h"

#include <QPainter>

PainelCabecalho::PainelCabecalho(const QString &texto, QWidget *parent) : QWidget(parent), m_texto(texto)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPixelSize(21);
    setFont(fonte);
    setFixedHeight(Altura);
    // Takes the focus when a tab is selected, so the editor being left commits first.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PainelCabecalho::setTexto(const QString &texto)
{
    if (texto == m_texto) return;
    m_texto = texto;
    atualizarDica();
    update();
}

void PainelCabecalho::atualizarDica()
{
    setToolTip(fontMetrics().horizontalAdvance(m_texto) > width() - 12 ? m_texto : QString());
}

void PainelCabecalho::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    atualizarDica();
}

QSize PainelCabecalho::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_texto) + 24, Altura};
}

QSize PainelCabecalho::minimumSizeHint() const
{
    return {40, Altura};
}

void PainelCabecalho::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 128, 64));
    p.setPen(Qt::white);
    // A long device name is elided rather than cut, and shown whole in the hint.
    const QRect area = rect().adjusted(6, 0, -6, 0);
    p.drawText(area, Qt::AlignCenter, fontMetrics().elidedText(m_texto, Qt::ElideRight, area.width()));
}
