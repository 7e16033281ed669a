/*
 * Shows a device's clock value as a large centred date and time above an explanatory note;
 * Cancelar rejects and Ajustar accepts. The dialog only displays the value, and setting the clock
 * is left to whoever reads the dialog's result. The platform-scale number is converted by
 * PlatformDateTime, and each half is formatted by Regional only when that half is valid.
 */
#include "TJanelaDataHora.h"

#include "common/PlatformDateTime.h"
#include "common/Regional.h"

#include <QLabel>
#include <QPushButton>

TJanelaDataHora::TJanelaDataHora(QWidget *owner, double dataHora)
    : TJanelaPadrao(owner), m_lbData(rotulo({})), m_lbHora(rotulo({})),
      m_lbTexto(
          rotulo(QStringLiteral("O relógio do equipamento se ajustará conforme o relógio deste computador"))),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_btAjustar(new QPushButton(QStringLiteral("Ajustar"), this))
{
    setTitulo(QStringLiteral("Ajuste de relógio"));
    setObjectName(QStringLiteral("TJanelaDataHora"));
    m_lbData->setObjectName(QStringLiteral("lbData"));
    m_lbHora->setObjectName(QStringLiteral("lbHora"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btAjustar->setObjectName(QStringLiteral("btAjustar"));

    // A value the device cannot mean (out of the calendar) still shows as its fields allow.
    const QDateTime valor = PlatformDateTime::toDateTime(dataHora);
    // An invalid date or time leaves its label empty instead of showing a placeholder text.
    m_lbData->setText(valor.date().isValid() ? Regional::formatDate(valor.date(), true) : QString());
    m_lbHora->setText(valor.time().isValid() ? Regional::formatTime(valor.time(), true) : QString());
    QFont grande(QStringLiteral("Calibri"));
    grande.setPixelSize(24);
    for (QLabel *l : {m_lbData, m_lbHora}) {
        l->setFont(grande);
        l->setAlignment(Qt::AlignCenter);
    }
    QFont pequena = m_lbTexto->font();
    pequena.setPixelSize(12);
    m_lbTexto->setFont(pequena);
    m_lbTexto->setWordWrap(true);
    m_lbTexto->setAlignment(Qt::AlignCenter);
    // Fixed positions inside a 240 by 176 client area: the two big lines, then the wrapped note,
    // then the two buttons side by side.
    m_lbData->setGeometry(8, 34, 224, 30);
    m_lbHora->setGeometry(8, 64, 224, 30);
    m_lbTexto->setGeometry(8, 96, 224, 44);
    m_btCancelar->setGeometry(16, 144, 96, 25);
    m_btAjustar->setGeometry(128, 144, 96, 25);
    setTamanhoCliente(240, 176);

    setBotaoCancelar(m_btCancelar);
    setBotaoPadrao(m_btAjustar);
    // Cancelar closes with a rejected result, so the caller can tell it apart from Ajustar's
    // accept.
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaDataHora::reject);
    connect(m_btAjustar, &QPushButton::clicked, this, &QDialog::accept);
}

TJanelaDataHora::~TJanelaDataHora() = default;
