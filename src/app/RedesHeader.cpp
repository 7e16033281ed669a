/*
 * Paints the tree's column header itself instead of leaving it to the style: a dark fill, a light
 * box around each visible section in visual order, and each caption elided on the right. The
 * constructor fixes the font and height and stops sections from being moved or clicked.
 */
#include "RedesHeader.h"

#include <QPainter>

namespace
{
const QColor SombraEscura(105, 105, 105);
const QColor FaceBotao(240, 240, 240);
} // namespace

RedesHeader::RedesHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(13);
    setFont(fonte);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(true);
    setMinimumSectionSize(20);
    setFixedHeight(Altura);
}

QSize RedesHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Keeps the base class's width but reports the fixed height, so layouts don't stretch the
    // strip.
    s.setHeight(Altura);
    return s;
}

void RedesHeader::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QRect todo = viewport()->rect();
    p.fillRect(todo, SombraEscura);
    p.setPen(FaceBotao);
    p.drawRect(todo.adjusted(0, 0, -1, -1));
    p.setFont(font());
    for (int visual = 0; visual < count(); ++visual) {
        const int logico = logicalIndex(visual);
        if (isSectionHidden(logico)) continue;
        const int esquerda = sectionViewportPosition(logico);
        const int largura = sectionSize(logico);
        // Each box after the first starts one pixel further left, so neighbouring boxes share one
        // border line instead of drawing two.
        const int x0 = visual == 0 ? esquerda : esquerda - 1;
        p.setPen(FaceBotao);
        p.drawRect(QRect(QPoint(x0, 0), QPoint(esquerda + largura - 1, height() - 1)));
        const QString texto = model() ? model()->headerData(logico, orientation()).toString() : QString();
        // The caption area ends at y 15, so the text is centred in the top 15 pixels rather than
        // in the whole strip.
        const QRect area(QPoint(esquerda + 5, 1), QPoint(esquerda + largura - 1, 15));
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(texto, Qt::ElideRight, area.width()));
    }
}
