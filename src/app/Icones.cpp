/*
 * Paints every icon in code onto a fresh transparent 16x16 pixmap. Each public function makes the
 * pixmap with vazio, sets up a painter with pintor (antialiasing and a thin grey outline), then
 * calls the drawing helpers that match the requested role, state or glyph. The helpers share the
 * file's fixed colours and draw straight onto the 16x16 pixel grid. Helpers that change the pen or
 * brush in ways later shapes would inherit save and restore the painter. An image role that
 * matches no case draws nothing and yields the empty transparent pixmap.
 */
#include "Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{
const QColor Contorno(60, 60, 60);
const QColor Azul(40, 110, 200);
const QColor Verde(40, 160, 60);
const QColor Vermelho(210, 40, 40);
const QColor Laranja(255, 128, 64);

// Every image starts fully transparent, so only the painted shapes show over the tree or button
// behind it.
QPixmap vazio()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

// This is the common painter state; the helpers rely on this thin outline pen unless they set
// their own.
void pintor(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Contorno, 1));
}

// A small device box with a status light.
void caixa(QPainter &p, const QRectF &r, const QColor &frente)
{
    p.setBrush(frente);
    p.drawRoundedRect(r, 1.5, 1.5);
    // The status light sits in the box's top-right corner: for r = (1.5, 3.5, 13, 10), r.right()
    // is 14.5, so the 2.5-pixel dot starts at x 10.5, y 5.5.
    p.setBrush(QColor(120, 230, 120));
    p.drawEllipse(QRectF(r.right() - 4, r.top() + 2, 2.5, 2.5));
}

// Draws a line with a filled triangular head at `para`, pointing away from `de`; the pen and brush
// are restored on return.
void seta(QPainter &p, QPointF de, QPointF para, const QColor &cor)
{
    p.save();
    p.setPen(QPen(cor, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(de, para);
    const QPointF d = para - de;
    // The length is kept at least 1 so that equal end points don't divide by zero; u is then the
    // unit direction and n its perpendicular.
    const qreal len = std::max<qreal>(1, std::hypot(d.x(), d.y()));
    const QPointF u = d / len, n(-u.y(), u.x());
    p.setBrush(cor);
    p.setPen(Qt::NoPen);
    // The tip lies 2 pixels past `para` and the base 3 pixels back, 6 pixels wide. For the Ler
    // arrow from (8, 8) to (8, 1.5), u = (0, -1) and n = (1, 0), so the tip is at (8, -0.5) and
    // the base corners are at (11, 4.5) and (5, 4.5).
    p.drawPolygon(QPolygonF{para + u * 2, para - u * 3 + n * 3, para - u * 3 - n * 3});
    p.restore();
}

void mais(QPainter &p, const QColor &cor)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white disc clears the lower-right quarter so the plus stands out over whatever was drawn
    // beneath it.
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setPen(QPen(cor, 2));
    p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
    p.restore();
}

// Draws three blue nodes on a stem and crossbar; the pen and brush it sets stay on the painter
// afterwards.
void rede(QPainter &p)
{
    p.setPen(QPen(Contorno, 1.2));
    p.drawLine(QPointF(8, 4), QPointF(8, 12));
    p.drawLine(QPointF(3, 12), QPointF(13, 12));
    p.setBrush(Azul);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    p.drawEllipse(QRectF(1, 10, 5, 5));
    p.drawEllipse(QRectF(10, 10, 5, 5));
}

void relogio(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Contorno, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void lupa(QPainter &p)
{
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Contorno, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
}

void engrenagem(QPainter &p)
{
    p.setBrush(QColor(150, 150, 160));
    // Draws eight teeth, one every 45 degrees, each a 3x3 square placed in a frame rotated about
    // the centre (8, 8); save and restore put the frame back before the next tooth.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45);
        p.drawRect(QRectF(-1.5, -7.5, 3, 3));
        p.restore();
    }
    // The body disc is drawn after the teeth so it covers their inner ends.
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

void plugue(QPainter &p, bool ligado)
{
    p.setPen(QPen(Contorno, 1));
    p.setBrush(QColor(190, 190, 190));
    // When connected, the two halves sit close together, joined by a green bar; when disconnected,
    // they sit apart with a red slash between them.
    if (ligado) {
        p.drawRect(QRectF(2, 6, 5, 5));
        p.drawRect(QRectF(9, 6, 5, 5));
        p.setPen(QPen(Verde, 2));
        p.drawLine(QPointF(7, 8.5), QPointF(9, 8.5));
    } else {
        p.drawRect(QRectF(1, 6, 4, 5));
        p.drawRect(QRectF(11, 6, 4, 5));
        p.setPen(QPen(Vermelho, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.5, 5.5), QPointF(9.5, 11.5));
    }
}

void pasta(QPainter &p)
{
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(QPolygonF{{1, 3}, {6, 3}, {7.5, 5}, {14, 5}, {14, 13.5}, {1, 13.5}});
    p.setBrush(QColor(255, 225, 130));
    p.drawPolygon(QPolygonF{{3, 7}, {15.5, 7}, {14, 13.5}, {1, 13.5}});
}

void disquete(QPainter &p)
{
    p.setBrush(Azul);
    p.drawPolygon(QPolygonF{{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}});
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 7, 4.5));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
}

void lapis(QPainter &p)
{
    // The pencil is laid over the floppy's lower-right corner for Save As; save and restore keep
    // its pen and brush from carrying over.
    p.save();
    p.setPen(QPen(Contorno, 1));
    p.setBrush(Laranja);
    p.drawPolygon(QPolygonF{{9, 14.5}, {10, 11}, {14, 7}, {15.5, 8.5}, {11.5, 12.5}});
    p.restore();
}

void xis(QPainter &p)
{
    p.setPen(QPen(Vermelho, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}
} // namespace

// Draws node images for the tree, chosen by an Icones::Imagem value; any other number,
// QuantidadeImagens included, gives the blank image.
QPixmap Icones::ilRedes(int imagem)
{
    QPixmap pm = vazio();
    QPainter p(&pm);
    pintor(p);
    switch (imagem) {
    case Rede:
        rede(p);
        break;
    case Equip:
        caixa(p, QRectF(1.5, 3.5, 13, 10), QColor(200, 205, 215));
        p.setPen(QPen(Contorno, 1));
        p.drawLine(QPointF(4, 10.5), QPointF(9, 10.5));
        break;
    case Ler:
        caixa(p, QRectF(1.5, 7.5, 13, 7), QColor(200, 205, 215));
        // The read arrow points up, away from the box, in green; the write arrow below points down
        // into it, in red.
        seta(p, QPointF(8, 8), QPointF(8, 1.5), Verde);
        break;
    case Escrever:
        caixa(p, QRectF(1.5, 7.5, 13, 7), QColor(200, 205, 215));
        seta(p, QPointF(8, 1), QPointF(8, 7), Vermelho);
        break;
    case Relogio:
        relogio(p);
        break;
    case Procurar:
        lupa(p);
        break;
    case Configurar:
        engrenagem(p);
        break;
    case Conectar:
        plugue(p, true);
        break;
    case Desconectar:
        plugue(p, false);
        break;
    case Replicar:
        // Two overlapping boxes are drawn, the back one first so the front one covers it.
        caixa(p, QRectF(5.5, 1.5, 9, 7), QColor(200, 205, 215));
        caixa(p, QRectF(1.5, 7.5, 9, 7), QColor(200, 205, 215));
        break;
    default:
        break;
    }
    return pm;
}

QPixmap Icones::ilRedes2(int estado)
{
    QPixmap pm = vazio();
    QPainter p(&pm);
    pintor(p);
    // Only Conectado lights green; every other state value gets the grey light.
    const QColor cor = estado == Conectado ? Verde : QColor(170, 170, 170);
    // The gradient's centre sits up and left of the disc's centre (8, 8), so the light looks lit
    // from that side.
    QRadialGradient brilho(QPointF(6.5, 6.5), 7);
    brilho.setColorAt(0, cor.lighter(160));
    brilho.setColorAt(1, cor);
    p.setBrush(brilho);
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return pm;
}

QIcon Icones::glifo(Glifo glifo)
{
    QPixmap pm = vazio();
    QPainter p(&pm);
    pintor(p);
    switch (glifo) {
    case Abrir:
        pasta(p);
        break;
    case Salvar:
        disquete(p);
        break;
    case SalvarComo:
        disquete(p);
        lapis(p);
        break;
    case Remover:
        xis(p);
        break;
    case AddRede:
        rede(p);
        mais(p, Verde);
        break;
    case AddEquip:
        caixa(p, QRectF(0.5, 2.5, 12, 9), QColor(200, 205, 215));
        mais(p, Verde);
        break;
    case Desfazer:
    case Refazer: {
        // A hooked arrow turning back (undo) or forward (redo).
        if (glifo == Refazer) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
        // For Refazer, the transform above maps each x to 16 - x, so the same hook and head are
        // drawn mirrored.
        QPainterPath gancho;
        gancho.moveTo(4, 6);
        gancho.lineTo(10, 6);
        gancho.cubicTo(15, 6, 15, 13, 10, 13);
        gancho.lineTo(6, 13);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Azul, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(gancho);
        p.setPen(Qt::NoPen);
        p.setBrush(Azul);
        // The head points left at (0.5, 6), and its base on x 5.5 spans the hook's start at (4,
        // 6).
        p.drawPolygon(QPolygonF({QPointF(0.5, 6), QPointF(5.5, 1.5), QPointF(5.5, 10.5)}));
        break;
    }
    }
    // The painter is ended before the pixmap goes into the icon, so the icon holds the finished
    // drawing.
    p.end();
    QIcon icon(pm);
    return icon;
}
