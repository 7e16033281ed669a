/*
 * Runs device identifications on a bounded thread pool and hands their results back to the main
 * thread. identificar counts one pending job and queues an EquipInfoThread stamped with the
 * current round. That worker asks the interface only if its round is still current, builds the
 * row's texts, and queues deliver on the pool's own thread. deliver drops results from older
 * rounds or whose receiver is gone. end bumps the round and discards jobs not yet started,
 * aguardar also waits for running ones, and each worker's destructor uncounts itself whether it
 * ran or was discarded.
 */
#include "EquipInfoThread.h"

#include "comm/CommHandle.h"
#include "common/Guard.h"

#include <QCoreApplication>

const QString EquipInfo::Timeout = QStringLiteral("Timeout lendo informações");

IdentificacaoPool::IdentificacaoPool(CommHandle &comm, QObject *parent) : QObject(parent), m_comm(comm)
{
    // A parentless pool created on another thread is moved to the application's thread, so the
    // queued deliver calls it receives run on the main thread.
    if (!parent && QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
    m_pool.setMaxThreadCount(MaxThreads);
}

IdentificacaoPool::~IdentificacaoPool()
{
    aguardar();
}

void IdentificacaoPool::begin(QObject *receiver, Handler handler)
{
    end();
    m_receiver = receiver;
    m_handler = std::move(handler);
}

void IdentificacaoPool::end()
{
    // Any worker stamped with the old number now sees a stale round: a queued one skips the
    // device, a running one has its result dropped in deliver.
    m_round.fetch_add(1);
    m_receiver = nullptr;
    m_handler = nullptr;
    // Identifications never started are deleted here, uncounting themselves.
    m_pool.clear();
}

void IdentificacaoPool::identificar(int linha, int32_t address)
{
    // Counted before start so pendentes() already includes the job; the matching decrement is in
    // the worker's destructor, which runs whether the job ran or was cleared.
    m_pendentes.fetch_add(1);
    m_pool.start(new EquipInfoThread(*this, m_comm, m_round.load(), linha, address));
}

void IdentificacaoPool::aguardar()
{
    end();
    m_pool.waitForDone();
}

void IdentificacaoPool::deliver(uint64_t round, const EquipInfo &info)
{
    if (round != m_round.load() || !m_receiver || !m_handler) return;
    const Handler handler = m_handler; // the handler may end the round
    Guard::run([&] { handler(info); });
}

EquipInfoThread::EquipInfoThread(IdentificacaoPool &pool, CommHandle &comm, uint64_t round, int linha,
                                 int32_t address)
    : m_pool(pool), m_comm(comm), m_round(round)
{
    m_info.linha = linha;
    m_info.endereco = address;
}

void EquipInfoThread::run()
{
    // A round already ended: nobody wants the answer, so the device is not asked.
    if (m_round == m_pool.m_round.load()) {
        EQUIPINFO info{};
        try {
            m_info.ok = m_comm.getEquipInfo(m_info.endereco, info);
        } catch (...) {
            m_info.ok = false;
        }
        if (m_info.ok) {
            m_info.nome = CommHandle::fieldText(info.nome);
            m_info.firmware = CommHandle::fieldText(info.firmware);
            m_info.local = CommHandle::fieldText(info.local);
            m_info.idText = QString::number(info.id_equip);
            m_info.versionText = QString::number(info.v_dados);
        } else {
            m_info.nome = EquipInfo::Timeout;
            m_info.firmware = m_info.local = m_info.idText = m_info.versionText = QStringLiteral("-");
        }
        IdentificacaoPool *pool = &m_pool;
        const uint64_t round = m_round;
        // Copied out because the pool deletes the runnable once run returns, while the queued
        // lambda may still be waiting.
        const EquipInfo resultado = m_info;
        // The pool outlives every worker (its destructor waits), so posting to it is safe.
        QMetaObject::invokeMethod(
            pool, [pool, round, resultado] { pool->deliver(round, resultado); }, Qt::QueuedConnection);
    }
}

EquipInfoThread::~EquipInfoThread()
{
    m_pool.m_pendentes.fetch_sub(1);
}
