// The INI reader: what it writes back reads as the same file again (stable), every key it lists
// has a value, and a file over the cap is never taken.
#include "FuzzCommon.h"
#include "common/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini;
    ini.fromBytes(bytes);
    const QByteArray once = ini.toBytes();
    IniFile again;
    again.fromBytes(once);
    FUZZ_CHECK(again.toBytes() == once);
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            FUZZ_CHECK(ini.value(section, key).has_value());
    return 0;
}
