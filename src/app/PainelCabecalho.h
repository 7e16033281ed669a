#pragma once
#include <QString>
#include <QWidget>

// The orange title panels of the main window ("Redes", the device name), 40 pixels high.
class PainelCabecalho : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Altura = 40;

    explicit PainelCabecalho(const QString &texto, QWidget *parent = nullptr);

    void setTexto(const QString &texto);
    QString texto() const { return m_texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The whole text in the hint while the panel is too narrow to show it.
    void atualizarDica();

    QString m_texto;
};
