#pragma once
#include <QFrame>
#include <QTimer>

class QLabel;

// A balloon hint: information icon and a wrapped text, shown above and to the left of an anchor
// for a while, then withdrawn.
class BalaoAviso : public QFrame
{
    Q_OBJECT
public:
    static constexpr int LarguraMaxima = 180;

    explicit BalaoAviso(QWidget *parent);

    // `ancora` is in global coordinates; the balloon's bottom-right corner sits there when it fits.
    void mostra(const QString &texto, const QPoint &ancora, int milissegundos);
    void retira();

    QString texto() const;
    int duracao() const { return m_tempo.interval(); }

private:
    QLabel *m_icone;
    QLabel *m_texto;
    QTimer m_tempo;
};
