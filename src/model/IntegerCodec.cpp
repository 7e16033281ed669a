/*
 * Encodes integers for templates and buffers. The set, add, get and readNext helpers move 1-, 2-
 * or 4-byte fields in either byte order, and report any other size as a failure. addEntry and
 * findEntry wrap those fields in tagged entries. formatScaled and parseScaled convert between a
 * stored integer and its text with a fixed number of decimal places, capped at maxDecimais, using
 * integer digits only.
 */
#include "IntegerCodec.h"

#include "VxBuffer.h"
#include "common/Regional.h"

#include <limits>

namespace IntegerCodec
{

bool byteOrderLsb(const QDomElement &e)
{
    // Only the exact text "LSB" selects little-endian. A missing attribute or any other text means
    // big-endian.
    return e.attribute(QStringLiteral("byte_order")) == QLatin1String("LSB");
}

bool hasValueBytes(uint32_t size)
{
    return size == 1 || size == 2 || size == 4;
}

bool set(VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb, uint32_t v)
{
    switch (size) {
    case 1:
        buf.SetU8(pos, static_cast<uint8_t>(v));
        return true;
    case 2:
        lsb ? buf.SetU16LE(pos, static_cast<uint16_t>(v)) : buf.SetU16BE(pos, static_cast<uint16_t>(v));
        return true;
    case 4:
        lsb ? buf.SetU32LE(pos, v) : buf.SetU32BE(pos, v);
        return true;
    default:
        // For an unsupported size nothing is written, and the buffer is left as it was.
        return false;
    }
}

bool add(VxBuffer &buf, uint32_t size, bool lsb, uint32_t v)
{
    switch (size) {
    case 1:
        buf.AddU8(static_cast<uint8_t>(v));
        return true;
    case 2:
        lsb ? buf.AddU16LE(static_cast<uint16_t>(v)) : buf.AddU16BE(static_cast<uint16_t>(v));
        return true;
    case 4:
        lsb ? buf.AddU32LE(v) : buf.AddU32BE(v);
        return true;
    default:
        return false;
    }
}

std::optional<uint32_t> get(const VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb)
{
    switch (size) {
    case 1:
        return buf.GetU8(pos);
    case 2:
        return lsb ? buf.GetU16LE(pos) : buf.GetU16BE(pos);
    case 4:
        return lsb ? buf.GetU32LE(pos) : buf.GetU32BE(pos);
    default:
        return std::nullopt;
    }
}

std::optional<uint32_t> readNext(VxBuffer &buf, uint32_t size, bool lsb)
{
    switch (size) {
    case 1:
        return buf.ReadNext();
    case 2:
        return lsb ? buf.ReadNextU16LE() : buf.ReadNextU16BE();
    case 4:
        return lsb ? buf.ReadNextU32LE() : buf.ReadNextU32BE();
    default:
        return std::nullopt;
    }
}

int32_t signExtend(uint32_t raw, uint32_t size)
{
    switch (size) {
    case 1:
        // Sign extension from the field's width. For example, raw 0xFF with size 1 gives -1, and
        // 0x8000 with size 2 gives -32768.
        return static_cast<int8_t>(raw);
    case 2:
        return static_cast<int16_t>(raw);
    default:
        // Size 4, or any other size, reinterprets all 32 bits.
        return static_cast<int32_t>(raw);
    }
}

void addEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t v)
{
    buf.AddString(tag);
    if (!hasValueBytes(size)) {
        // A length without its bytes would make every later entry unreadable.
        buf.AddLength(0);
        return;
    }
    buf.AddLength(size);
    add(buf, size, lsb, v);
}

std::optional<uint32_t> findEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb)
{
    if (!buf.FindEntry(tag)) return std::nullopt;
    // A stored length that differs from `size` gives nullopt. So does a matching length other than
    // 1, 2 or 4, through readNext.
    if (buf.ReadLength() != size) return std::nullopt;
    return readNext(buf, size, lsb);
}

QString formatScaled(qint64 value, uint32_t decimais)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString digits = QString::number(magnitude);
    if (decimais > 0) {
        const qsizetype places = static_cast<qsizetype>(qMin(decimais, maxDecimais));
        // Short digit strings are zero-padded so that a leading 0 stays before the point. For
        // example, 5 with 2 decimals becomes "005" and then "0.05", and -1234 with 2 decimals
        // becomes "-12.34".
        if (digits.size() <= places) digits = QString(places + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - places, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

static bool isAsciiDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

std::optional<qint64> parseScaled(const QString &text, uint32_t decimais)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Text without a point, or any text for a field with no decimals, goes unscaled to
    // Regional::parseInteger.
    if (point < 0 || decimais == 0) return Regional::parseInteger(text);

    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QStringView whole = QStringView(t).left(dot);
    const QStringView fraction = QStringView(t).mid(dot + 1);
    bool negative = false;
    if (whole.startsWith(QLatin1Char('-')) || whole.startsWith(QLatin1Char('+'))) {
        negative = whole.front() == QLatin1Char('-');
        whole = whole.mid(1);
    }
    const qsizetype places = static_cast<qsizetype>(qMin(decimais, maxDecimais));
    // The fraction may not have more digits than the field allows. For example, with 2 places
    // "1.234" is rejected, ".5" and "-.5" are rejected because the whole part is empty, and "+3.5"
    // is accepted.
    if (whole.isEmpty() || !isAsciiDigits(whole) || !isAsciiDigits(fraction) || fraction.size() > places)
        return std::nullopt;

    // All digits as one whole number, the fraction padded to `places`; a magnitude of up to
    // 2^63 leaves room for the most negative value.
    const QString joined =
        whole.toString() + fraction.toString() + QString(places - fraction.size(), QLatin1Char('0'));
    bool ok = false;
    // The joined digits must fit a quint64, or the parse fails.
    const quint64 magnitude = joined.toULongLong(&ok, 10);
    if (!ok) return std::nullopt;
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    if (negative) {
        // For example, "-922337203685477.5808" with 4 places joins to 9223372036854775808, which
        // is limit + 1 and gives the most negative qint64.
        if (magnitude > limit + 1) return std::nullopt;
        return static_cast<qint64>(0 - magnitude);
    }
    if (magnitude > limit) return std::nullopt;
    return static_cast<qint64>(magnitude);
}

} // namespace IntegerCodec
