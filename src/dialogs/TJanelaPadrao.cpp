/*
 * Implements the shared dialog frame. The constructor sets the dark palette, the Tahoma font and
 * modality, and places the title strip; resizeEvent and setTamanhoCliente keep that strip as wide
 * as the dialog. Subclasses place their controls with coloca, then call setTamanhoCliente, then
 * name the Esc and Enter buttons. keyPressEvent clicks those buttons only while they are enabled
 * and visible. reject consults canClose, so a dialog that refuses stays open, and showEvent
 * centres the dialog on its screen whenever the program shows it.
 */
#include "TJanelaPadrao.h"

#include "PainelTitulo.h"
#include <QLabel>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

TJanelaPadrao::TJanelaPadrao(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_pfTitulo(new PainelTitulo(this))
{
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);

    QPalette pal = palette();
    // The background takes the palette's Shadow colour, and auto-fill makes the dialog actually
    // paint it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Shadow));
    setPalette(pal);
    setAutoFillBackground(true);
    setModal(true);
    m_pfTitulo->setGeometry(0, 0, width(), PainelTitulo::Altura);
}

TJanelaPadrao::~TJanelaPadrao() = default;

void TJanelaPadrao::setTitulo(const QString &titulo)
{
    m_pfTitulo->setTexto(titulo);
    setWindowTitle(titulo);
}

QString TJanelaPadrao::titulo() const
{
    return m_pfTitulo->texto();
}

void TJanelaPadrao::setBotaoCancelar(QAbstractButton *botao)
{
    m_cancelar = botao;
}

void TJanelaPadrao::setBotaoPadrao(QAbstractButton *botao)
{
    m_padrao = botao;
    // Only a push button can be a dialog's default. Other buttons are still clicked by Enter
    // through keyPressEvent.
    if (auto *push = qobject_cast<QPushButton *>(botao)) push->setDefault(true);
}

void TJanelaPadrao::setTamanhoCliente(int largura, int altura)
{
    // Room for the children as placed, in case a substitute font made one of them grow.
    for (QWidget *filho : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (filho == m_pfTitulo || filho->isWindow()) continue;
        // Each placed child pushes the size out to its far edge plus an 8-pixel margin. For
        // example, a child whose right() is 319 raises the width to at least 328.
        largura = std::max(largura, filho->geometry().right() + 1 + 8);
        altura = std::max(altura, filho->geometry().bottom() + 1 + 8);
    }
    // The strip's own size hint also sets a minimum width, so its text is not clipped.
    largura = std::max(largura, m_pfTitulo->sizeHint().width());
    setFixedSize(largura, altura);
    // A hidden dialog gets its resize event only when shown.
    m_pfTitulo->setGeometry(0, 0, largura, PainelTitulo::Altura);
}

void TJanelaPadrao::coloca(QWidget *controle, int x, int y, int largura, int altura)
{
    const QSize dica = controle->sizeHint();
    // Zero sizes leave a control at exactly its size hint. For example, coloca(label, 30, 58, 0,
    // 0) sizes the label to its text.
    controle->setGeometry(x, y, std::max(largura, dica.width()), std::max(altura, dica.height()));
}

void TJanelaPadrao::reject()
{
    // While canClose is false, every close request that reaches reject is ignored.
    if (!canClose()) return;
    QDialog::reject();
}

void TJanelaPadrao::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is ignored so that keypad Enter counts. Any other modifier sends the key
    // on to QDialog.
    const bool semModificador = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (semModificador && event->key() == Qt::Key_Escape) {
        // If a cancel button is set but disabled or hidden, Esc does nothing. Only a dialog with
        // no cancel button falls back to reject.
        if (m_cancelar && m_cancelar->isEnabled() && m_cancelar->isVisible())
            m_cancelar->click();
        else if (!m_cancelar)
            reject();
        event->accept();
        return;
    }
    if (semModificador && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter is consumed even when the default button cannot be clicked, so QDialog's own
        // default-button handling never runs.
        if (m_padrao && m_padrao->isEnabled() && m_padrao->isVisible()) m_padrao->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TJanelaPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore. They keep the window
    // where it is.
    if (event->spontaneous()) return;
    QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
}

void TJanelaPadrao::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the title strip spanning the full width after every resize.
    m_pfTitulo->setGeometry(0, 0, width(), PainelTitulo::Altura);
}

QLabel *TJanelaPadrao::rotulo(const QString &texto)
{
    auto *label = new QLabel(texto, this);
    // Captions use their own font, Calibri at 15 px, unlike the dialog's Tahoma at 11 px.
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(15);
    label->setFont(fonte);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}
