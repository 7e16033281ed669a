#pragma once
#include "comm/EquipInfoThread.h"
#include "comm/SearchHandOver.h"
#include "comm/tavix_plugin.h"

#include <QString>

#include <cstdint>
#include <memory>

class InterfaceConfigs;
class PluginPackage;
class QObject;

// Owns one plug-in CommInterface: destroying it disconnects, then calls Destroy, while the
// plug-in's library is still loaded. Thread contracts are those of tavix_plugin.h.
class CommHandle
{
public:
    CommHandle(std::shared_ptr<PluginPackage> package, CommInterface *object);
    ~CommHandle();

    CommHandle(const CommHandle &) = delete;
    CommHandle &operator=(const CommHandle &) = delete;

    const std::shared_ptr<PluginPackage> &package() const { return m_package; }
    CommInterface *object() const { return m_object; }

    void setConfigs(const InterfaceConfigs &configs);
    bool connect();
    void disconnect();
    // The reason of the last failed Connect, never read past its array.
    QString errorText() const;

    // Zeroes `info` before asking.
    bool getEquipInfo(int32_t address, EQUIPINFO &info);
    bool readBlock(int32_t address, uint32_t offset, uint32_t count, uint8_t *dest);
    bool writeBlock(int32_t address, uint32_t offset, const uint8_t *src, uint32_t count);
    bool resetEquip(int32_t address);
    bool getDateTime(int32_t address, double *dateTime);
    bool setDateTime(int32_t address, double dateTime);
    bool isConnected();
    uint32_t getMaxBlockSize();

    // Starts a search whose reports reach `handler` on the main thread, in order, while
    // `receiver` exists; -1 comes after every address. [main]
    bool startSearch(QObject *receiver, SearchHandOver::Handler handler);
    // Stops the search; reports still queued are dropped, so none follows the stop. [main]
    void stopSearch();

    // The pool that identifies found devices. disconnect() and destruction wait for it first,
    // so no identification calls an interface that is going away. [main]
    IdentificacaoPool &identificacao() { return *m_identificacao; }

    // A fixed-size UTF-8 field of EQUIPINFO as text, stopping at its NUL or its end.
    template <size_t N> static QString fieldText(const char (&field)[N]) { return fieldText(field, N); }
    static QString fieldText(const char *field, size_t capacity);

private:
    std::shared_ptr<PluginPackage> m_package; // declared first: released last
    CommInterface *m_object;
    std::unique_ptr<SearchHandOver> m_search;
    std::unique_ptr<IdentificacaoPool> m_identificacao;
};
