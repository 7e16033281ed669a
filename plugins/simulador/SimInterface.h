#pragma once
#include "SimConfig.h"
#include "comm/tavix_plugin.h"

#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SimNetwork;
struct SimDevice;

// One simulated interface: a CommInterface whose devices live in a shared SimNetwork model.
class SimInterface
{
public:
    static CommInterface *create();

    SimInterface(const SimInterface &) = delete;
    SimInterface &operator=(const SimInterface &) = delete;

private:
    SimInterface();
    ~SimInterface(); // stops the search and disconnects

    // What a device call found.
    enum class Result { NoAnswer, Failed, Done };
    struct Handle {
        CommInterface base; // first: the host's pointer is this handle's address
        SimInterface *self;
    };
    static SimInterface *from(CommInterface *object);
    static const CommInterfaceOps ops;

    // The operations of the table, each keeping exceptions inside the plug-in.
    static void opDestroy(CommInterface *);
    static void opSetConfigs(CommInterface *, const TavixConfigs *);
    static bool opConnect(CommInterface *);
    static void opDisconnect(CommInterface *);
    static bool opGetEquipInfo(CommInterface *, int32_t, EQUIPINFO *);
    static bool opReadBlock(CommInterface *, int32_t, uint32_t, uint32_t, uint8_t *);
    static bool opWriteBlock(CommInterface *, int32_t, uint32_t, const uint8_t *, uint32_t);
    static bool opResetEquip(CommInterface *, int32_t);
    static bool opGetDateTime(CommInterface *, int32_t, double *);
    static bool opSetDateTime(CommInterface *, int32_t, double);
    static bool opIsConnected(CommInterface *);
    static bool opStartSearch(CommInterface *, SearchCallback, void *);
    static void opStopSearch(CommInterface *);
    static uint32_t opGetMaxBlockSize(CommInterface *);

    bool connect();
    void disconnect();
    bool startSearch(SearchCallback callback, void *context);
    void stopSearch();
    void runSearch(QList<int32_t> addresses, int intervalMs, SearchCallback callback, void *context);
    void setError(const QString &text);

    SimConfig config() const;
    std::shared_ptr<SimNetwork> network() const;
    // Runs `f` on device `address` under the model's lock, then waits like a device would:
    // latencia_ms for an answer, timeout_ms for none. `f` may set `modified`.
    template <class F> bool deviceCall(int32_t address, F &&f);

    Handle m_handle;
    mutable QMutex m_mutex; // m_config, m_network
    SimConfig m_config;
    std::shared_ptr<SimNetwork> m_network;

    std::mutex m_searchMutex;
    std::condition_variable m_searchWake;
    bool m_searchStop = false;
    std::thread m_searchThread;
};
