#pragma once
#include "TJanelaPadrao.h"
#include "comm/OperacoesThread.h"

#include <QList>
#include <atomic>
#include <functional>
#include <vector>

class ListaEquips;
class Operacoes;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class Rede;

// The "Operações" dialog: one row per device of a run, with its progress and its coloured status.
// It cannot be closed until the run has ended; then only OK closes it.
class TJanelaOperacoes : public TJanelaPadrao, public OperacoesView
{
    Q_OBJECT
public:
    // Builds one row per device of `lista` (borrowed).
    TJanelaOperacoes(QWidget *owner, const ListaEquips &lista);
    ~TJanelaOperacoes() override;

    // Runs `operacoes` on `lista` of `rede` in the dialog, modally, and returns once the run
    // has ended and the dialog has closed: whether each device (by list position) succeeded.
    // A read may replace devices of `lista` and of the network's list (see OperacoesThread);
    // `substituicao` is told of each replacement on the main thread.
    static std::vector<bool> Executar(QWidget *owner, const Operacoes &operacoes, ListaEquips &lista,
                                      Rede &rede, OperacoesThread::Substituicao substituicao = {});

    bool canClose() override { return m_pronto; }

    // OperacoesView, on the main thread.
    void SetStatus(const QString &texto, int linha, Cor cor) override;
    void SetProgress(int linha, int percentual) override;
    void SetConversao(int linha, const LogConversao &log) override;
    void SetLocal(int linha, const QString &local) override;
    void Terminado() override;
    bool Cancelado() const override { return m_cancelado.load(); }

    void btCancelarClick();

    QPushButton *btCancelar() const { return m_btCancelar; }
    QPushButton *btOk() const { return m_btOk; }
    int linhas() const { return int(m_status.size()); }
    QLabel *status(int linha) const { return m_status.at(linha); }
    QProgressBar *progresso(int linha) const { return m_progresso.at(linha); }
    // The row's "Ver conversão" button; null until a conversion was reported for it.
    QToolButton *verConversao(int linha) const { return m_conversao.at(linha); }
    // Opens the read-only list of what the conversion of the row's device did.
    void mostrarConversao(int linha);

    static QColor cor(Cor cor);

private:
    QScrollArea *m_sbEquips;
    QPushButton *m_btCancelar;
    QPushButton *m_btOk;
    std::vector<QLabel *> m_local;
    std::vector<QLabel *> m_status;
    std::vector<QProgressBar *> m_progresso;
    std::vector<QToolButton *> m_conversao;
    std::vector<LogConversao> m_logs;
    std::atomic<bool> m_cancelado{false};
    bool m_pronto = false; // the run has ended
};
