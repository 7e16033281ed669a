#pragma once
#include "TJanelaPadrao.h"

#include <QElapsedTimer>
#include <QTimer>

#include <exception>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// A modal progress dialog for work done on the main thread in small steps: the steps run in
// short slices from the event loop, so the window keeps painting and "Cancelar" answers.
class TJanelaProgresso : public TJanelaPadrao
{
    Q_OBJECT
public:
    // One step of the work; false when there is nothing left to do.
    using Passo = std::function<bool()>;
    // How long a slice of steps may hold the event loop.
    static constexpr int FatiaMs = 25;

    TJanelaProgresso(QWidget *owner, const QString &titulo, const QString &texto);

    // Runs `passo` until it returns false or the user cancels, with `posicao` (out of `total`)
    // shown in the bar. True when the work ended by itself. An exception from a step closes the
    // dialog and is raised again here, after the dialog is gone.
    bool executa(int total, Passo passo, std::function<int()> posicao);
    bool cancelado() const { return m_cancelado; }

    QLabel *lbTexto() const { return m_lbTexto; }
    QProgressBar *pbProgresso() const { return m_pbProgresso; }
    QPushButton *btCancelar() const { return m_btCancelar; }

    void reject() override;

private:
    void fatia();

    QLabel *m_lbTexto;
    QProgressBar *m_pbProgresso;
    QPushButton *m_btCancelar;
    QTimer m_timer;
    Passo m_passo;
    std::function<int()> m_posicao;
    std::exception_ptr m_erro;
    bool m_cancelado = false;
};
