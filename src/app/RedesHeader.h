#pragma once
#include <QHeaderView>

// The tree's header, drawn by the program: dark strip, outlined column boxes, light captions.
class RedesHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int Altura = 19;

    explicit RedesHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
