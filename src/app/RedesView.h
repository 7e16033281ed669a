#pragma once
#include <QTreeView>
#include <functional>

class QMimeData;

// The network tree's view: solid tree lines, 20-pixel rows, the selection drawn the same with
// or without the focus, and drag and drop handed to the main window (copy only; rows never move).
class RedesView : public QTreeView
{
    Q_OBJECT
public:
    struct Tratadores {
        std::function<bool(const QModelIndex &origem)> dragAllowed;
        std::function<bool(const QMimeData *mime, const QModelIndex &alvo)> dragOver;
        std::function<void(const QMimeData *mime, const QModelIndex &alvo)> dragDrop;
    };

    static constexpr int AlturaLinha = 20;

    explicit RedesView(QWidget *parent = nullptr);

    void setTratadores(Tratadores tratadores) { m_tratadores = std::move(tratadores); }
    // The node a drop at `pos` (viewport coordinates) lands on; invalid above or below a node
    // (between two nodes) and on empty space.
    QModelIndex alvoDoSoltar(const QPoint &pos) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    bool aceita(const QMimeData *mime, const QPoint &pos, QModelIndex *alvo) const;

    Tratadores m_tratadores;
    QPersistentModelIndex m_pressionado;
};
