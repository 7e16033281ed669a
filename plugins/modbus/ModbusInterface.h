#pragma once
#include "ModbusConfig.h"
#include "comm/tavix_plugin.h"

#include <atomic>
#include <mutex>
#include <thread>

typedef struct _modbus modbus_t;

// One Modbus network: a CommInterface over one libmodbus context. A context is not thread-safe,
// so every use of it (requests, the search, connect and close) happens under m_mutex.
class ModbusInterface
{
public:
    static CommInterface *create();

    ModbusInterface(const ModbusInterface &) = delete;
    ModbusInterface &operator=(const ModbusInterface &) = delete;

private:
    ModbusInterface();
    ~ModbusInterface(); // stops the search and disconnects

    struct Handle {
        CommInterface base; // first: the host's pointer is this handle's address
        ModbusInterface *self;
    };
    static ModbusInterface *from(CommInterface *object);
    static const CommInterfaceOps ops;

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
    void runSearch(SearchCallback callback, void *context);
    void setError(const QString &text);

    // The rest run with m_mutex held.
    void applyTimeout(uint32_t ms);
    // Runs `f(ctx)` (a libmodbus call, -1 on failure) for unit `unit` with the configured retries.
    // An exception answer is final; any other failure flushes the line before the next try.
    template <class F> bool request(int32_t unit, uint32_t retries, F &&f);
    void recover(int err);
    bool identify(int32_t unit, EQUIPINFO *info, uint32_t retries);
    bool readBytes(int32_t unit, uint32_t offset, uint32_t count, uint8_t *dest);
    bool writeBytes(int32_t unit, uint32_t offset, const uint8_t *src, uint32_t count);

    Handle m_handle;
    std::mutex m_mutex; // m_ctx, m_config
    modbus_t *m_ctx = nullptr;
    ModbusConfig m_config;
    std::atomic<bool> m_connected{false};

    std::atomic<bool> m_searchStop{false};
    std::thread m_searchThread;
};
