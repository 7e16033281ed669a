/*
 * A frameless tool-tip window showing an information icon beside wrapped text. mostra fills in the
 * text, sizes the window to the fixed width, places it by an anchor point and starts a single-shot
 * timer. When the timer fires, it calls retira, which hides the window.
 */
#include "BalaoAviso.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

BalaoAviso::BalaoAviso(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_icone(new QLabel(this)),
      m_texto(new QLabel(this))
{
    setObjectName(QStringLiteral("bhAviso"));
    setFrameShape(QFrame::Box);
    // Shown without activation, so the window that has focus keeps it while the balloon is up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal(QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    const int lado = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(lado, lado));
    m_icone->setAlignment(Qt::AlignTop);
    m_texto->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_icone);
    layout->addWidget(m_texto, 1);
    setMaximumWidth(LarguraMaxima);

    m_tempo.setSingleShot(true);
    connect(&m_tempo, &QTimer::timeout, this, &BalaoAviso::retira);
}

void BalaoAviso::mostra(const QString &texto, const QPoint &ancora, int milissegundos)
{
    m_texto->setText(texto);
    // As wide as allowed; the text wraps to fit.
    QLayout *l = layout();
    // Word wrap makes the height depend on the width, so the layout is asked for the height at 180
    // pixels.
    resize(LarguraMaxima, l->hasHeightForWidth() ? l->heightForWidth(LarguraMaxima) : sizeHint().height());

    QPoint pos = ancora - QPoint(width(), height());
    if (QScreen *tela = QGuiApplication::screenAt(ancora) ? QGuiApplication::screenAt(ancora)
                                                          : QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // Left-up preferred; flip to the other side where the screen ends.
        if (pos.x() < area.left()) pos.setX(ancora.x());
        if (pos.y() < area.top()) pos.setY(ancora.y());
    }
    move(pos);
    show();
    // The timer restarts on each call, so a new text gets the full time.
    m_tempo.start(milissegundos);
}

void BalaoAviso::retira()
{
    m_tempo.stop();
    hide();
}

QString BalaoAviso::texto() const
{
    return m_texto->text();
}
