/*
 * Asks for the interface and the description of a new network. The given interfaces are listed by
 * their description, with their key as item data. OK accepts only when an interface is chosen and
 * the description is not empty. After acceptance the caller reads the choice back through
 * descricaoInterface, chaveInterface and descricao.
 */
#include "TJanelaAddEditRede.h"
#include "Mensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TJanelaAddEditRede::TJanelaAddEditRede(QWidget *owner, const QList<Interface> &interfaces)
    : TJanelaPadrao(owner), m_lbInterface(rotulo(QStringLiteral("Protocolo / Interface:"))),
      m_cbInterface(new QComboBox(this)), m_lbDesc(rotulo(QStringLiteral("Descrição:"))),
      m_edDesc(new QLineEdit(this)), m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_btOk(new QPushButton(QStringLiteral("OK"), this))
{
    setTitulo(QStringLiteral("Adicionar rede"));

    m_cbInterface->setObjectName(QStringLiteral("cbInterface"));
    m_edDesc->setObjectName(QStringLiteral("edDesc"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setObjectName(QStringLiteral("btOk"));

    m_cbInterface->setEditable(false);
    for (const Interface &i : interfaces)
        m_cbInterface->addItem(i.descricao, i.chave);
    // Starts with nothing chosen, so the user must pick an interface before OK lets the dialog
    // close.
    m_cbInterface->setCurrentIndex(-1);

    coloca(m_lbInterface, 20, 42, 0, 0);
    coloca(m_cbInterface, 20, 64, 260, 22);
    coloca(m_lbDesc, 20, 96, 0, 0);
    coloca(m_edDesc, 20, 118, 260, 22);
    coloca(m_btCancelar, 20, 156, 97, 24);
    coloca(m_btOk, 183, 156, 97, 24);
    setTamanhoCliente(300, 192);

    setBotaoCancelar(m_btCancelar);
    setBotaoPadrao(m_btOk);
    connect(m_btOk, &QPushButton::clicked, this, &TJanelaAddEditRede::btOkClick);
    // Cancel rejects at once, with no checks.
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaAddEditRede::reject);
    m_cbInterface->setFocus();
}

QString TJanelaAddEditRede::descricaoInterface() const
{
    return m_cbInterface->currentText();
}

QString TJanelaAddEditRede::chaveInterface() const
{
    // Empty when nothing is chosen, since the current data is then an invalid QVariant.
    return m_cbInterface->currentData().toString();
}

QString TJanelaAddEditRede::descricao() const
{
    return m_edDesc->text();
}

void TJanelaAddEditRede::btOkClick()
{
    // Index -1 is the state the constructor leaves, and the only state possible with an empty
    // interface list.
    if (m_cbInterface->currentIndex() < 0) {
        Mensagens::erro(QStringLiteral("Por favor, escolha um Protocolo/Interface."), this);
        return;
    }
    // Blanks are a description like any other.
    if (m_edDesc->text().isEmpty()) {
        Mensagens::erro(QStringLiteral("Por favor, digite uma descrição para a interface."), this);
        return;
    }
    accept();
}
