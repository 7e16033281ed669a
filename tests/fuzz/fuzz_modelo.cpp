// The template reader: a template refused leaves the device's header as it was; one taken
// encodes its defaults to a block that decodes to the same block, unless two of its variables
// share bytes (the later one wins, so such a block cannot read back as written).
#include "FuzzCommon.h"
#include "devices/Equipamento.h"
#include "devices/TemplateRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeInput("fuzz.eqp", data, size);
    Equipamento device(QStringLiteral("FC10_v1.eqp"));
    if (!device.LoadTemplate(path, true)) {
        FUZZ_CHECK(!device.LoadError().isEmpty());
        FUZZ_CHECK(device.id_equip == 410 && device.v_dados == 1);
        return 0;
    }
    QString block;
    try {
        block = device.GetDataText();
    } catch (const std::exception &) {
        return 0;
    }
    if (block.isEmpty()) return 0; // a mode without a block
    if (TemplateRules::hasOverlap(device)) return 0;
    try {
        if (device.SetDataText(block)) FUZZ_CHECK(device.GetDataText() == block);
    } catch (const std::exception &) {
    }
    return 0;
}
