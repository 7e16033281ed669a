#pragma once
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>

class CommHandle;

// What the identification of one found device gave, for the row that asked.
struct EquipInfo {
    static const QString Timeout; // "Timeout lendo informações"

    int linha = -1;
    int32_t endereco = 0;
    bool ok = false;
    QString nome;     // the device's name, or Timeout
    QString firmware; // "-" after a timeout, like the three below
    QString local;
    QString idText;      // id_equip in unsigned decimal
    QString versionText; // v_dados in decimal
};

// Identifies found devices of one interface on a bounded pool of threads. The workers never
// wait for the main thread: each result is queued here and handed to the receiver on the main
// thread only while it exists and its round of identifications is the current one.
class IdentificacaoPool : public QObject
{
public:
    using Handler = std::function<void(const EquipInfo &)>;
    static constexpr int MaxThreads = 8;

    explicit IdentificacaoPool(CommHandle &comm, QObject *parent = nullptr);
    // Waits for the running identifications; the queued ones never start.
    ~IdentificacaoPool() override;

    // A new round: later results reach `handler` while `receiver` exists. [main]
    void begin(QObject *receiver, Handler handler);
    // Ends the round: identifications not started are dropped, results not delivered are
    // dropped, running ones finish on their own. [main]
    void end();
    // Identifies the device at `address` for row `linha` of the current round. [main]
    void identificar(int linha, int32_t address);
    // end(), then waits for the running identifications, so none calls the interface after. [main]
    void aguardar();
    // Identifications queued or running.
    int pendentes() const { return m_pendentes.load(); }

private:
    friend class EquipInfoThread;
    void deliver(uint64_t round, const EquipInfo &info);

    CommHandle &m_comm;
    QThreadPool m_pool;
    std::atomic<uint64_t> m_round{0};
    std::atomic<int> m_pendentes{0};
    QPointer<QObject> m_receiver;
    Handler m_handler;
};

// One identification: asks the interface for the device's record on a pool thread and queues
// the five texts of its row to the pool.
class EquipInfoThread : public QRunnable
{
public:
    EquipInfoThread(IdentificacaoPool &pool, CommHandle &comm, uint64_t round, int linha, int32_t address);
    ~EquipInfoThread() override;
    void run() override;

private:
    IdentificacaoPool &m_pool;
    CommHandle &m_comm;
    uint64_t m_round;
    EquipInfo m_info;
};
