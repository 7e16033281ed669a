#pragma once
#include <QDomElement>
#include <QString>
#include <cstdint>
#include <optional>

class VxBuffer;

// Whole numbers of 1, 2 or 4 bytes in either byte order, at a position of a raw block or as
// a named entry of a vxconfigs stream, and their text with implied decimals. Shared by every
// variable whose value is such a field. Any other size carries no value bytes.
namespace IntegerCodec
{

// "byte_order": little-endian only when it is exactly "LSB".
bool byteOrderLsb(const QDomElement &e);

bool hasValueBytes(uint32_t size);

// The low `size` bytes of v. Other sizes write nothing and return false.
bool set(VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb, uint32_t v);
bool add(VxBuffer &buf, uint32_t size, bool lsb, uint32_t v);
// Zero-extended; nullopt (nothing read) for other sizes.
std::optional<uint32_t> get(const VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb);
std::optional<uint32_t> readNext(VxBuffer &buf, uint32_t size, bool lsb);

// Two's-complement reading of a 1- or 2-byte field; 4 bytes and other sizes unchanged.
int32_t signExtend(uint32_t raw, uint32_t size);

// AddString(tag), AddLength(size), value bytes. A size without value bytes writes an empty
// entry (length 0), so the stream stays readable past it.
void addEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t v);
// FindEntry(tag), then the value when the entry's length equals `size`; nullopt otherwise.
std::optional<uint32_t> findEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb);

// Largest "decimais" accepted: 10^18 still fits in 64 bits.
constexpr uint32_t maxDecimais = 18;

// The number in decimal with a "." before the last `decimais` digits and at least one digit
// before it (5 with 2 decimals is "0.05", -5 is "-0.05").
QString formatScaled(qint64 value, uint32_t decimais);
// A whole number (the raw value, "12" is 12) or, when decimais > 0, the point form: optional
// sign, digits, ".", up to `decimais` digits padded with zeros ("12.3" is 1230 with 2).
// Blanks around are ignored; nullopt when the text does not parse or leaves 64 bits.
std::optional<qint64> parseScaled(const QString &text, uint32_t decimais);

} // namespace IntegerCodec
