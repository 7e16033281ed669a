#pragma once
#include <QTabBar>

// The device pane's tab bar: dark strip, white tab texts, the selected tab in the page colour.
class TabBarConfig : public QTabBar
{
    Q_OBJECT
public:
    static constexpr int Altura = 32;
    static const QColor CorFundo;  // 3D dark shadow
    static const QColor CorPagina; // menu bar, the pages' background

    explicit TabBarConfig(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
};
