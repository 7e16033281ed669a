/*
 * Draws the device pane's tab bar by hand. The constructor fixes the font, the 32 px height and
 * the dark palette, the size hints make each tab exactly as wide as its text plus padding, and
 * paintEvent paints the dark strip, the selected tab as a light rounded tab open at the bottom,
 * and dividers between the other tabs.
 */
#include "TabBarConfig.h"

#include <QPainter>

const QColor TabBarConfig::CorFundo(105, 105, 105);
const QColor TabBarConfig::CorPagina(240, 240, 240);

TabBarConfig::TabBarConfig(QWidget *parent) : QTabBar(parent)
{
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    setFixedHeight(Altura);
    setDrawBase(false);
    setExpanding(false);
    setTabsClosable(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, CorFundo);
    setPalette(pal);
}

QSize TabBarConfig::tabSizeHint(int index) const
{
    // Width is the text's advance plus 12 px on each side, so a 60 px label gives an 84 px tab;
    // the height is always Altura.
    return {fontMetrics().horizontalAdvance(tabText(index)) + 24, Altura};
}

// The minimum equals the hint, so tabs never shrink. With eliding off, tabs that do not fit are
// reached through the scroll buttons.
QSize TabBarConfig::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void TabBarConfig::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), CorFundo);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        if (!r.intersects(rect())) continue;
        if (i == currentIndex()) {
            // The selected tab starts 4 px below the strip's top and runs 1 px past its bottom, so
            // it meets the page beneath.
            const QRectF aba = QRectF(r).adjusted(1, 4, -1, 1);
            p.setPen(Qt::NoPen);
            p.setBrush(CorPagina);
            p.drawRoundedRect(aba, 4, 4);
            // Filling the lower half squares off the bottom corners, leaving only the top two
            // rounded.
            p.fillRect(aba.adjusted(0, aba.height() / 2, 0, 0), CorPagina);
            p.setPen(palette().color(QPalette::WindowText));
        } else {
            // Dividers between unselected tabs, a shade lighter than the strip.
            p.setPen(CorFundo.lighter(140));
            // No divider is drawn just left of the selected tab or after the last tab.
            if (i + 1 != currentIndex() && i + 1 < count())
                p.drawLine(QPointF(r.right() + 0.5, r.top() + 9), QPointF(r.right() + 0.5, r.bottom() - 6));
            p.setPen(Qt::white);
        }
        // The text moves down the same 4 px as the tab shape, so it stays centred in the visible
        // tab.
        p.drawText(r.adjusted(0, 4, 0, 0), Qt::AlignCenter, tabText(i));
    }
}
