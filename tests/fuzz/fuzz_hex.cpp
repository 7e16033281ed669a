// Hexadecimal text: strict text converts to bytes that print back as the same digits (upper
// case); any other text is refused and leaves an empty buffer. Text given as bytes (a view of a
// file) converts as the same text given as characters.
#include "FuzzCommon.h"
#include "model/VxBuffer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    VxBuffer buf;
    const bool strict = buf.FromHexStrict(text);
    if (strict) {
        FUZZ_CHECK(buf.ToHex() == text.toUpper());
    } else {
        FUZZ_CHECK(buf.GetSize() == 0);
    }
    const QByteArrayView bytes(data, qsizetype(size));
    VxBuffer fromBytes;
    FUZZ_CHECK(fromBytes.FromHexStrict(bytes) == strict);
    FUZZ_CHECK(fromBytes.ToHex() == buf.ToHex());
    // Lenient: the same pairs from the start, when the characters are the bytes.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
        buf.FromHex(text);
        fromBytes.FromHex(bytes);
        FUZZ_CHECK(fromBytes.GetSize() == buf.GetSize() && fromBytes.ToHex() == buf.ToHex());
    }
    return 0;
}
