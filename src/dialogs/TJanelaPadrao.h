#pragma once
#include <QDialog>
#include <QPointer>

class QAbstractButton;
class PainelTitulo;
class QLabel;

// Common frame of the program's dialogs: borderless, dark, with the orange title strip that
// drags it; Esc and Enter click the buttons the dialog designates.
class TJanelaPadrao : public QDialog
{
    Q_OBJECT
public:
    explicit TJanelaPadrao(QWidget *owner);
    ~TJanelaPadrao() override;

    void setTitulo(const QString &titulo);
    QString titulo() const;
    PainelTitulo *pfTitulo() const { return m_pfTitulo; }

    // A dialog that refuses (e.g. while it runs something) stays open on Esc, Cancel and close requests.
    virtual bool canClose() { return true; }

    void reject() override;

protected:
    // The button that Esc clicks and the one that Enter clicks.
    void setBotaoCancelar(QAbstractButton *botao);
    void setBotaoPadrao(QAbstractButton *botao);

    // Lays the dialog out for a client area of the given size (title strip included), growing it
    // where the fonts need more room.
    void setTamanhoCliente(int largura, int altura);

    // Places a control as designed, never smaller than its text needs.
    static void coloca(QWidget *controle, int x, int y, int largura, int altura);

    // A caption on the dark background: white Calibri 15 px.
    QLabel *rotulo(const QString &texto);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PainelTitulo *m_pfTitulo;
    QPointer<QAbstractButton> m_cancelar;
    QPointer<QAbstractButton> m_padrao;
};
