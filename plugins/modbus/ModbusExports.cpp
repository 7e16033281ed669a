// The exports the host looks up by name.
#include "ModbusConfig.h"
#include "ModbusDialogs.h"
#include "ModbusInterface.h"
#include "comm/tavix_plugin.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// No exception may cross into the C host; any failure is reported as a null interface.
CommInterface *_CreateInterface(void)
{
    try {
        return ModbusInterface::create();
    } catch (...) {
        return nullptr;
    }
}

// Returns the default settings serialized into memory obtained with malloc. If only the second
// allocation fails, the record comes back with null data and size 0, not as a null pointer.
TavixConfigs *_GetDefaultConfigs(void)
{
    try {
        const QByteArray bytes = ModbusConfig().toBytes();
        auto *record = static_cast<TavixConfigs *>(std::malloc(sizeof(TavixConfigs)));
        if (!record) return nullptr;
        record->data = static_cast<uint8_t *>(std::malloc(size_t(bytes.size())));
        record->size = record->data ? int32_t(bytes.size()) : 0;
        if (record->data) std::memcpy(record->data, bytes.constData(), size_t(bytes.size()));
        return record;
    } catch (...) {
        return nullptr;
    }
}

const char *_GetInterfaceDescription(void)
{
    return "Modbus";
}

// The current bytes are parsed, and missing or empty data reads as the defaults. After the dialog
// is accepted, the serialized result replaces configs->data.
bool _ShowConfigDialog(void *parent, TavixConfigs *configs)
{
    try {
        if (!configs) return false;
        QByteArray current;
        if (configs->data && configs->size > 0)
            current = QByteArray(reinterpret_cast<const char *>(configs->data), configs->size);
        ModbusConfig config = ModbusConfig::fromBytes(current);
        if (!ModbusDialogs::editConfig(static_cast<QWidget *>(parent), config)) return false;
        const QByteArray bytes = config.toBytes();
        // When realloc fails, the old block is left allocated and unchanged, which is why configs
        // is updated only after success.
        auto *data = static_cast<uint8_t *>(std::realloc(configs->data, size_t(bytes.size())));
        if (!data) return false; // the old data is still there, untouched
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        configs->data = data;
        configs->size = int32_t(bytes.size());
        return true;
    } catch (...) {
        return false;
    }
}

bool _ShowAddressDialog(void *parent, int32_t *address)
{
    try {
        return ModbusDialogs::askAddress(static_cast<QWidget *>(parent), address);
    } catch (...) {
        return false;
    }
}

// The result lives in a static buffer, so each call overwrites the previous text. Sixteen bytes
// hold the longest int32, "-2147483648", plus its NUL.
const char *_FormatAddress(int32_t address)
{
    // Plain storage: nothing to destroy when the library is unloaded.
    static char text[16];
    std::snprintf(text, sizeof text, "%d", int(address));
    return text;
}

uint32_t _GetAbiVersion(void)
{
    return TAVIX_PLUGIN_ABI_VERSION;
}
}
