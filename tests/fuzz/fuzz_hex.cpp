// Hexadecimal text: strict text converts to bytes that print back as the same digits (upper
// case); any other text is refused and leaves an empty buffer.
#include "FuzzCommon.h"
#include "model/VxBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    VxBuffer buf;
    if (buf.FromHexStrict(text)) {
        FUZZ_CHECK(buf.ToHex() == text.toUpper());
    } else {
        FUZZ_CHECK(buf.GetSize() == 0);
    }
    return 0;
}
