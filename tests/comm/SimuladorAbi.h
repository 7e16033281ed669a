/*
 * The struct loads the library at SIMULADOR_PATH and stores its seven exports as typed function
 * pointers; load() reports success only when the library loaded and every export was found.
 * ConfigRecord owns a malloc'd copy of the given bytes inside a TavixConfigs record and frees it
 * in set() and in its destructor.
 */
#pragma once
// The simulator's exports, resolved from the built library by name as a host would.
#include "comm/tavix_plugin.h"

#include <QByteArray>
#include <QLibrary>
#include <QTest>

#include <cstdlib>
#include <cstring>

struct SimuladorAbi {
    QLibrary library{QStringLiteral(SIMULADOR_PATH)};
    decltype(&_CreateInterface) createInterface = nullptr;
    decltype(&_GetDefaultConfigs) getDefaultConfigs = nullptr;
    decltype(&_GetInterfaceDescription) getDescription = nullptr;
    decltype(&_ShowConfigDialog) showConfigDialog = nullptr;
    decltype(&_ShowAddressDialog) showAddressDialog = nullptr;
    decltype(&_FormatAddress) formatAddress = nullptr;
    decltype(&_GetAbiVersion) getAbiVersion = nullptr;

    bool load()
    {
        // On a failed load every pointer stays null.
        if (!library.load()) return false;
        createInterface = reinterpret_cast<decltype(createInterface)>(library.resolve("_CreateInterface"));
        getDefaultConfigs =
            reinterpret_cast<decltype(getDefaultConfigs)>(library.resolve("_GetDefaultConfigs"));
        getDescription =
            reinterpret_cast<decltype(getDescription)>(library.resolve("_GetInterfaceDescription"));
        showConfigDialog = reinterpret_cast<decltype(showConfigDialog)>(library.resolve("_ShowConfigDialog"));
        showAddressDialog =
            reinterpret_cast<decltype(showAddressDialog)>(library.resolve("_ShowAddressDialog"));
        formatAddress = reinterpret_cast<decltype(formatAddress)>(library.resolve("_FormatAddress"));
        getAbiVersion = reinterpret_cast<decltype(getAbiVersion)>(library.resolve("_GetAbiVersion"));
        // One missing export makes load() false, though the library stays loaded and the pointers
        // already found stay set.
        return createInterface && getDefaultConfigs && getDescription && showConfigDialog &&
               showAddressDialog && formatAddress && getAbiVersion;
    }
};

// A configuration record built from text, freed with the C library like the host does.
struct ConfigRecord {
    TavixConfigs record{nullptr, 0};
    explicit ConfigRecord(const QByteArray &bytes = {}) { set(bytes); }
    ~ConfigRecord() { std::free(record.data); }
    // Copying is deleted because the destructor frees record.data, so a copy would free the same
    // buffer twice.
    ConfigRecord(const ConfigRecord &) = delete;
    ConfigRecord &operator=(const ConfigRecord &) = delete;
    void set(const QByteArray &bytes)
    {
        // The old buffer is freed first. For example, set("ab") gives 2 malloc'd bytes and size 2,
        // and a later set({}) frees them, leaving null data and size 0.
        std::free(record.data);
        record.data = bytes.isEmpty() ? nullptr : static_cast<uint8_t *>(std::malloc(size_t(bytes.size())));
        if (record.data) std::memcpy(record.data, bytes.constData(), size_t(bytes.size()));
        record.size = int32_t(bytes.size());
    }
    QByteArray bytes() const
    {
        // Null data gives an empty array; otherwise record.size bytes are copied out.
        return record.data ? QByteArray(reinterpret_cast<const char *>(record.data), record.size)
                           : QByteArray();
    }
};
