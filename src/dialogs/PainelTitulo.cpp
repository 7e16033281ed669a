/*
 * Paints a fixed-height orange strip with its text in bold white at the left, and moves the
 * strip's top-level window when the strip is pressed. A press first asks the window system to move
 * the window. Only when that is refused do press, move and release track the drag themselves
 * through m_arrastando and m_deslocamento, so a move run by the window system never enters the
 * manual path.
 */
#include "PainelTitulo.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace
{
constexpr int MargemTexto = 8;

QFont fonteTitulo()
{
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(15);
    fonte.setBold(true);
    return fonte;
}
} // namespace

PainelTitulo::PainelTitulo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pfTitulo"));
    setFont(fonteTitulo());
    setFixedHeight(Altura);
    // paintEvent fills the whole rectangle, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PainelTitulo::setTexto(const QString &texto)
{
    m_texto = texto;
    // Lets layouts reread sizeHint, whose width follows the text.
    updateGeometry();
    update();
}

QSize PainelTitulo::sizeHint() const
{
    // The text's width plus the 8-pixel margin on each side; e.g. 100 pixels of text give a hint
    // 116 wide.
    return {fontMetrics().horizontalAdvance(m_texto) + 2 * MargemTexto, Altura};
}

void PainelTitulo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 128, 64));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect().adjusted(MargemTexto, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_texto);
}

void PainelTitulo::mousePressEvent(QMouseEvent *event)
{
    pfTituloMouseDown(event);
    event->accept();
}

void PainelTitulo::pfTituloMouseDown(QMouseEvent *event)
{
    QWidget *janela = window();
    // The window system moves the window when it can; otherwise we follow the mouse ourselves.
    if (QWindow *handle = janela->windowHandle(); handle && handle->startSystemMove()) return;
    m_arrastando = true;
    // Keeps the window's top-left at this same distance from the pointer while mouseMoveEvent
    // follows it.
    m_deslocamento = event->globalPosition().toPoint() - janela->pos();
}

void PainelTitulo::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_arrastando) return;
    if (event->buttons() == Qt::NoButton) {
        // The release went elsewhere (e.g. focus moved to another window).
        m_arrastando = false;
        return;
    }
    window()->move(event->globalPosition().toPoint() - m_deslocamento);
    event->accept();
}

void PainelTitulo::mouseReleaseEvent(QMouseEvent *event)
{
    m_arrastando = false;
    event->accept();
}
