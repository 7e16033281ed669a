/*
 * Runs main-thread work inside a modal dialog. executa stores the step and position callbacks,
 * starts a zero-interval timer and enters exec. Each timeout calls fatia, which runs steps for up
 * to FatiaMs and then updates the bar. The dialog ends by accept when a step returns false or
 * throws, or by reject on cancel. executa then rethrows any captured exception, or returns whether
 * the work was not cancelled.
 */
#include "TJanelaProgresso.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

TJanelaProgresso::TJanelaProgresso(QWidget *owner, const QString &titulo, const QString &texto)
    : TJanelaPadrao(owner), m_lbTexto(rotulo(texto)), m_pbProgresso(new QProgressBar(this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("TJanelaProgresso"));
    setTitulo(titulo);
    m_lbTexto->setObjectName(QStringLiteral("lbTexto"));
    m_pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_pbProgresso->setTextVisible(true);
    coloca(m_lbTexto, 20, 44, 300, 20);
    coloca(m_pbProgresso, 20, 72, 300, 20);
    coloca(m_btCancelar, 217, 104, 103, 25);
    setTamanhoCliente(340, 140);
    setBotaoCancelar(m_btCancelar);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaProgresso::reject);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TJanelaProgresso::fatia);
}

bool TJanelaProgresso::executa(int total, Passo passo, std::function<int()> posicao)
{
    m_passo = std::move(passo);
    m_posicao = std::move(posicao);
    m_cancelado = false;
    m_erro = nullptr;
    // The maximum is at least 1, since a 0..0 range would show QProgressBar's busy indicator
    // instead of a bar.
    m_pbProgresso->setRange(0, std::max(total, 1));
    m_pbProgresso->setValue(0);
    m_timer.start();
    exec();
    m_timer.stop();
    // The exception is rethrown only after exec has returned. exchange clears it so that a stale
    // error is never raised twice.
    if (m_erro) std::rethrow_exception(std::exchange(m_erro, nullptr));
    return !m_cancelado;
}

void TJanelaProgresso::fatia()
{
    // The zero-interval timer can fire before exec has shown the dialog, or while it is closing.
    // Those timeouts do no work.
    if (!isVisible()) return; // not shown yet, or already closing
    QElapsedTimer relogio;
    relogio.start();
    bool continua = true;
    try {
        // At least one step per slice, however long it takes.
        do {
            continua = m_passo();
        } while (continua && relogio.elapsed() < FatiaMs);
    } catch (...) {
        m_erro = std::current_exception();
        continua = false;
    }
    // The position is clamped to the bar's maximum. For example, 120 out of a total of 100 shows
    // as 100.
    if (m_posicao) m_pbProgresso->setValue(std::min(m_posicao(), m_pbProgresso->maximum()));
    if (!continua) {
        m_timer.stop();
        accept();
    }
}

void TJanelaProgresso::reject()
{
    // The step in progress has finished: cancelling only keeps the next ones from running.
    m_cancelado = true;
    // The timer is stopped before closing, so no further slice starts once cancel was chosen.
    m_timer.stop();
    QDialog::reject();
}
