/*
 * A tree view with fixed-height rows, hand-drawn branch lines, a grey selection palette and
 * copy-only drag and drop whose decisions belong to the callbacks given through setTratadores.
 * mousePressEvent remembers the pressed node, and startDrag asks dragAllowed about it before
 * letting the base class build the drag. dragEnterEvent only checks the data format. dragMoveEvent
 * and dropEvent both go through aceita, which needs alvoDoSoltar to find the middle of a row and
 * dragOver to agree. An accepted drop then hands the data and the column-0 target to dragDrop.
 */
#include "RedesView.h"

#include "RedesHeader.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{
// Fixed row height; a red text stays red while selected.
class RedesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps the base width but forces AlturaLinha as the height, which matches the uniform row
    // heights the view declares.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(RedesView::AlturaLinha);
        return s;
    }

protected:
    // A colour from the model's ForegroundRole replaces the selected-text colour, so the text
    // keeps it when selected. Without one, the black set in the constructor's palette applies.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant cor = index.data(Qt::ForegroundRole);
        if (cor.canConvert<QColor>())
            option->palette.setColor(QPalette::HighlightedText, cor.value<QColor>());
    }
};
} // namespace

RedesView::RedesView(QWidget *parent) : QTreeView(parent)
{
    setHeader(new RedesHeader(this));
    setItemDelegate(new RedesDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setIndentation(18);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setAutoExpandDelay(400);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(13);
    setFont(fonte);

    // Button face behind the nodes; the selection on the scroll-bar colour, black text,
    // with or without the focus.
    QPalette pal = palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(grupo, QPalette::Base, QColor(240, 240, 240));
        pal.setColor(grupo, QPalette::Highlight, QColor(200, 200, 200));
        pal.setColor(grupo, QPalette::HighlightedText, Qt::black);
    }
    setPalette(pal);
}

void RedesView::mousePressEvent(QMouseEvent *event)
{
    // Kept as a persistent index so it follows row changes until the drag starts. It is invalid
    // when the press lands on empty space.
    m_pressionado = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
}

void RedesView::startDrag(Qt::DropActions)
{
    // A row selection makes every row draggable from any column; only column 0 may start it.
    const QModelIndex origem = m_pressionado.isValid() ? QModelIndex(m_pressionado) : currentIndex();
    // With no dragAllowed handler there is no drag at all. Otherwise the base drag runs with copy
    // as its only action, whatever actions were passed in.
    if (!m_tratadores.dragAllowed || !m_tratadores.dragAllowed(origem)) return;
    QTreeView::startDrag(Qt::CopyAction);
}

QModelIndex RedesView::alvoDoSoltar(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {};
    const QRect r = visualRect(index);
    // The margins the view itself uses to tell "above" and "below" from "on".
    const int margem = qBound(2, qRound(qreal(r.height()) / 5.5), 12);
    if (pos.y() - r.top() < margem || r.bottom() - pos.y() < margem) return {};
    // Normalised to column 0, so the handlers see the same index whichever column the cursor is
    // over.
    return index.siblingAtColumn(0);
}

bool RedesView::aceita(const QMimeData *mime, const QPoint &pos, QModelIndex *alvo) const
{
    *alvo = alvoDoSoltar(pos);
    // A missing dragOver handler rejects every position.
    return alvo->isValid() && m_tratadores.dragOver && m_tratadores.dragOver(mime, *alvo);
}

void RedesView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering checks only that the data carries the model's first MIME type. The target is judged
    // later, on each move. The dragging state is set here because the base class's enter handler
    // is not called.
    if (event->mimeData() &&
        event->mimeData()->hasFormat(model() ? model()->mimeTypes().value(0) : QString())) {
        setState(DraggingState);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RedesView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class scrolls and expands the node under the cursor; acceptance is ours.
    QTreeView::dragMoveEvent(event);
    QModelIndex alvo;
    if (aceita(event->mimeData(), event->position().toPoint(), &alvo)) {
        event->setDropAction(Qt::CopyAction);
        // Accepted as a copy within the target's rectangle, so the source never removes anything.
        event->accept(visualRect(alvo));
    } else {
        event->ignore();
    }
}

void RedesView::dropEvent(QDropEvent *event)
{
    // The base drop handler is not called, so its cleanup is done here: auto-scroll stops, the
    // state resets and the viewport repaints. This happens before the drop is judged, so it also
    // runs on a rejected drop.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    QModelIndex alvo;
    if (!aceita(event->mimeData(), event->position().toPoint(), &alvo)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (m_tratadores.dragDrop) m_tratadores.dragDrop(event->mimeData(), alvo);
}

void RedesView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    painter->save();
    // Each depth level owns one indentation-wide column of the branch area. cadeia runs from the
    // top-level node down to this node, so nivel is 0 for a network and 1 for a device. With an
    // indentation of 18, a device's own connector sits at left + 27 and runs across to left + 34.
    const int ind = indentation();
    const int cy = rect.top() + rect.height() / 2;
    painter->setPen(QColor(160, 160, 160));

    // Ancestors' columns: a line through the row when the ancestor has a later sibling.
    QList<QModelIndex> cadeia;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        cadeia.prepend(i);
    const int nivel = int(cadeia.size()) - 1;
    auto temProximo = [this](const QModelIndex &i) { return i.row() + 1 < model()->rowCount(i.parent()); };
    for (int d = 0; d < nivel; ++d) {
        if (!temProximo(cadeia[d])) continue;
        const int cx = rect.left() + d * ind + ind / 2;
        painter->drawLine(cx, rect.top(), cx, rect.bottom());
    }

    // The node's own column: the connector and, for a node with children, its button.
    const int cx = rect.left() + nivel * ind + ind / 2;
    // The first top-level node's vertical line starts at its middle, leaving nothing above it. A
    // node without a later sibling stops at its middle, which forms an L.
    const bool primeiraRaiz = nivel == 0 && index.row() == 0;
    painter->drawLine(cx, primeiraRaiz ? cy : rect.top(), cx, temProximo(index) ? rect.bottom() : cy);
    painter->drawLine(cx, cy, rect.left() + (nivel + 1) * ind - 2, cy);
    // An 8-by-8 box is centred on the connector. The minus stroke is always drawn, and the
    // vertical stroke is added only while the node is collapsed, which turns it into a plus.
    if (model()->hasChildren(index)) {
        const QRect botao(cx - 4, cy - 4, 8, 8);
        painter->fillRect(botao, Qt::white);
        painter->setPen(QColor(120, 120, 120));
        painter->drawRect(botao);
        painter->setPen(Qt::black);
        painter->drawLine(cx - 2, cy, cx + 2, cy);
        if (!isExpanded(index)) painter->drawLine(cx, cy - 2, cx, cy + 2);
    }
    painter->restore();
}
