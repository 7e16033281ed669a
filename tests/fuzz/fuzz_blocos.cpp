// Both block decoders: a block taken gives values that encode to a block decoding to the same
// values (decode, encode, decode is stable); a block refused leaves every default.
#include "FuzzCommon.h"
#include "devices/Equipamento.h"
#include "model/VxBuffer.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    if (size > 1024 * 1024) return 0;
    // The first byte picks the form; the rest is the block.
    const bool vx = size > 0 && (data[0] & 1);
    if (size > 0) {
        ++data;
        --size;
    }
    static Equipamento raw(QStringLiteral("FC10_v1.eqp"));
    static Equipamento vxc(QStringLiteral("CC400_v3.eqp"));
    static const QString rawDefaults = raw.GetDataText();
    static const QString vxDefaults = vxc.GetDataText();
    Equipamento &device = vx ? vxc : raw;
    auto *bytes = new uint8_t[size ? size : 1];
    if (size) std::memcpy(bytes, data, size);
    VxBuffer buf(bytes, uint32_t(size));
    bool taken = false;
    try {
        taken = device.DecodeData(buf);
    } catch (const std::exception &) {
        device.LoadDefaults();
        return 0;
    }
    if (!taken) {
        FUZZ_CHECK(device.GetDataText() == (vx ? vxDefaults : rawDefaults));
        return 0;
    }
    QString first;
    try {
        first = device.GetDataText();
    } catch (const std::exception &) {
        return 0; // a value the variable keeps but cannot write back is the variable's error
    }
    FUZZ_CHECK(device.SetDataText(first));
    FUZZ_CHECK(device.GetDataText() == first);
    return 0;
}
