/*
 * Sets up the replication dialog. It has a quantity box limited to 1..QuantidadeMaxima and an
 * address check box, with OK wired to accept and Cancel to reject. Ticking the box shows a warning
 * balloon beside it for DuracaoAviso, and unticking removes the balloon. hideEvent also removes
 * it, so it goes away with the dialog. Callers read quantidade and configurarEnderecos after exec
 * returns.
 */
#include "TJanelaReplicar.h"
#include "BalaoAviso.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

TJanelaReplicar::TJanelaReplicar(QWidget *owner)
    : TJanelaPadrao(owner), m_label1(rotulo(QStringLiteral("Quantidade:"))),
      m_label2(rotulo(QStringLiteral("Configurar endereços?"))), m_seQuantidade(new QSpinBox(this)),
      m_cbEnd(new QCheckBox(this)), m_btOk(new QPushButton(QStringLiteral("OK"), this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)), m_bhAviso(new BalaoAviso(this))
{
    setTitulo(QStringLiteral("Replicar equipamentos"));

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_seQuantidade->setObjectName(QStringLiteral("seQuantidade"));
    m_cbEnd->setObjectName(QStringLiteral("cbEnd"));
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));

    m_seQuantidade->setRange(1, QuantidadeMaxima);
    m_seQuantidade->setValue(1);
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(12);
    m_seQuantidade->setFont(fonte);
    // The filter catches the spin box's focus events so that its text can be selected on entry.
    m_seQuantidade->installEventFilter(this);

    // With zero width and height, each label takes exactly the size its caption needs.
    coloca(m_label1, 30, 58, 0, 0);
    coloca(m_label2, 30, 90, 0, 0);
    coloca(m_seQuantidade, 197, 56, 103, 22);
    coloca(m_cbEnd, 197, 92, 20, 17);
    coloca(m_btOk, 197, 130, 103, 24);
    coloca(m_btCancelar, 30, 129, 103, 25);
    // The size may grow beyond 331×169 if the fonts make any control larger than designed.
    setTamanhoCliente(331, 169);

    setBotaoPadrao(m_btOk);
    setBotaoCancelar(m_btCancelar);
    connect(m_btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaReplicar::reject);
    connect(m_cbEnd, &QCheckBox::toggled, this, &TJanelaReplicar::cbEndClick);
    // Focus starts on the quantity, and the event filter then selects it.
    m_seQuantidade->setFocus();
}

QString TJanelaReplicar::textoAviso()
{
    return QStringLiteral(
        "Na janela de endereço, indique o endereço do primeiro equipamento a ser replicado. "
        "O restante será criado com acréscimo de uma unidade, sucessivamente.");
}

int TJanelaReplicar::quantidade() const
{
    return m_seQuantidade->value();
}

bool TJanelaReplicar::configurarEnderecos() const
{
    return m_cbEnd->isChecked();
}

void TJanelaReplicar::cbEndClick(bool marcado)
{
    if (marcado)
        m_bhAviso->mostra(textoAviso(), m_cbEnd->mapToGlobal(QPoint(0, 0)), DuracaoAviso);
    else
        m_bhAviso->retira();
}

bool TJanelaReplicar::eventFilter(QObject *watched, QEvent *event)
{
    // The whole number is selected on entry, whichever way the focus came, so typing replaces it.
    if (watched == m_seQuantidade && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_seQuantidade, &QSpinBox::selectAll);
    return TJanelaPadrao::eventFilter(watched, event);
}

void TJanelaReplicar::hideEvent(QHideEvent *event)
{
    m_bhAviso->retira();
    TJanelaPadrao::hideEvent(event);
}
