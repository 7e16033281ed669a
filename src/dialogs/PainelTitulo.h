#pragma once
#include <QPoint>
#include <QString>
#include <QWidget>

// The orange title strip of the program's dialogs; pressing on it drags its window.
class PainelTitulo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Altura = 30;

    explicit PainelTitulo(QWidget *parent);

    void setTexto(const QString &texto);
    QString texto() const { return m_texto; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pfTituloMouseDown(QMouseEvent *event);

    QString m_texto;
    bool m_arrastando = false;
    QPoint m_deslocamento; // press point relative to the window's top-left, in global coordinates
};
