#pragma once
#include "comm/Operacoes.h"
#include "devices/Equipamento.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ListaEquips;
class Rede;
struct EQUIPINFO;

// What a run shows to the user. Every call but Cancelado() is made on the thread of the
// run's context object (the main thread) while the worker waits for it to return.
class OperacoesView
{
public:
    enum class Cor { Preto, Vermelho, Verde };
    virtual ~OperacoesView() = default;

    virtual void SetStatus(const QString &texto, int linha, Cor cor) = 0;
    virtual void SetProgress(int linha, int percentual) = 0;
    // The conversion done for the row's device (read or write to another data version).
    virtual void SetConversao(int linha, const LogConversao &log)
    {
        Q_UNUSED(linha)
        Q_UNUSED(log)
    }
    // The location the row's device reported when it was read.
    virtual void SetLocal(int linha, const QString &local)
    {
        Q_UNUSED(linha)
        Q_UNUSED(local)
    }
    // The run has ended (all devices done, or cancelled).
    virtual void Terminado() = 0;
    // Read by the worker before each device; a late answer only delays the stop by one device.
    virtual bool Cancelado() const = 0;
};

// Applies a list of operation codes, device after device, to a device list of a network,
// talking to the network's interface. Reads decode into a scratch device that takes the
// project device's place only when the whole read succeeded; the replacement, the catalogue
// look-up and every change of a flag the tree paints happen on the context's thread.
class OperacoesThread : public QThread
{
public:
    static const QString MsgAguardando;      // "Aguardando"
    static const QString MsgConcluido;       // "Concluído"
    static const QString MsgSemInfo;         // "Impossível ler informações!"
    static const QString MsgIdDiferente;     // "Equipamento com ID diferente do projeto."
    static const QString MsgConverter;       // "Impossível converter os dados!"
    static const QString MsgTimeoutLer;      // "Timeout ao ler dados " (followed by the block size)
    static const QString MsgTimeoutEscrever; // "Timeout ao escrever dados"
    static const QString MsgReset;           // "Erro ao resetar equipamento"
    static const QString MsgRelogio;         // "Erro ajustando relógio"
    static const QString MsgTamanhoInvalido; // "Tamanho de bloco inválido informado pelo equipamento"
    static const QString MsgVerificacao;     // "Verificação falhou: byte %1 difere"
    static constexpr uint32_t MaxBloco = 16u * 1024u * 1024u;

    // Called on the context's thread after `antigo` left the lists for `novo` (the tree repaints
    // its row); from then on `antigo` belongs to the runner, which destroys it.
    using Substituicao = std::function<void(Equipamento *antigo, Equipamento *novo)>;

    // Nothing is owned. `contexto` lives on the main thread, which must keep running its event
    // loop until the run has ended. A device replaced by a read takes the old one's place in
    // `lista` and in the network's list; the old device is destroyed (its list owned it).
    OperacoesThread(QObject *contexto, OperacoesView &view, const Operacoes &operacoes, ListaEquips &lista,
                    Rede &rede);
    ~OperacoesThread() override;

    void setSubstituicao(Substituicao f) { m_substituicao = std::move(f); }
    // Where the blocks before and after each write are kept (the data folder's by default).
    void setPastaHistorico(const QString &pasta) { m_pastaHistorico = pasta; }
    // Where COMPARAR puts what it read, by list position (null for a device that failed);
    // the vector must outlive the run. Converted to the project device's version.
    void setLidos(std::vector<std::unique_ptr<Equipamento>> *lidos) { m_lidos = lidos; }
    // Where each device's last failure text goes, by list position (empty when it succeeded).
    void setMotivos(std::vector<QString> *motivos) { m_motivos = motivos; }

    // After the run: whether each device, by list position, got through all its codes.
    const std::vector<bool> &Sucesso() const { return m_sucesso; }
    // Time spent inside the plug-in's calls, for measurements.
    int64_t TempoPluginNs() const { return m_tempoPluginNs; }

    // Why a device may not be written, or empty. The single place where a device whose stored
    // data cannot be trusted is kept from being written.
    static QString BloqueioEscrita(const Equipamento &equip);

protected:
    void run() override;

private:
    struct Verificacao {
        bool ok = false;
        uint32_t tam_bloco = 0;                  // what the device reported
        uint32_t v_dados = 0;                    // likewise
        QString nome;                            // likewise
        std::unique_ptr<Equipamento> convertido; // the device's own version, when it differs
    };

    bool processar(int linha);
    bool ler(int linha);
    bool comparar(int linha);
    // Reads `tamanho` bytes of the device at `end` into `destino`, reporting progress as pieces
    // `*feitas` onwards of `total`; false after reporting the failure.
    bool lerBloco(int linha, int32_t end, uint8_t *destino, uint32_t tamanho, uint32_t chunk,
                  uint32_t *feitas, uint32_t total);
    bool escrever(int linha, bool *convertido);
    bool resetar(int linha);
    bool ajustarRelogio(int linha);
    Verificacao Verificar(int linha, Equipamento &e);
    // A scratch device from the device's own template, with the device's identity: a device
    // replaced earlier in the run when it came from the same template, else loaded anew.
    std::unique_ptr<Equipamento> copiaVazia(int linha, const Equipamento &e);

    void status(int linha, const QString &texto, OperacoesView::Cor cor = OperacoesView::Cor::Preto);
    bool falha(int linha, const QString &texto);
    void progresso(int linha, int percentual);
    // Runs f on the context's thread and waits for it.
    void naPrincipal(const std::function<void()> &f);
    // Queues f on the context's thread without waiting.
    void semEsperar(std::function<void()> f);
    // Runs a plug-in call, adding its time to the measurement.
    template <class F> auto plugin(F &&f);

    QObject *m_contexto;
    OperacoesView &m_view;
    const Operacoes &m_operacoes;
    ListaEquips &m_lista;
    Rede &m_rede;
    Substituicao m_substituicao;
    std::vector<bool> m_sucesso;
    // A device a read replaced, reused as the next scratch device of its template (loading a
    // large template costs far more than decoding its block), and each template's block size.
    std::unique_ptr<Equipamento> m_reserva;
    std::map<QString, uint32_t> m_tamModelo;
    int64_t m_tempoPluginNs = 0;
    QString m_pastaHistorico;
    std::vector<std::unique_ptr<Equipamento>> *m_lidos = nullptr;
    std::vector<QString> *m_motivos = nullptr;
    // Taken once per run, so a run behaves the same for every device.
    bool m_verificar = true;
    bool m_historico = true;
};
