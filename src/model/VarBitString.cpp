/*
 * Keeps up to 32 flags in the low bits of a 32-bit number, flag i in bit i, and converts them to
 * and from text where character i is flag i. The constructor checks storage_size and num_bits
 * before it parses the default with the same parse used for typed text. Values reach buffers
 * through IntegerCodec using storage_size bytes. Because set writes only the low storage_size
 * bytes, flags above bit 8×storage_size−1 are not stored.
 */
#include "VarBitString.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "common/UserError.h"

namespace Var
{

namespace
{
// 1, 2 or 4 bytes: the flags need a field to live in.
uint8_t requiredStorageSize(const QDomElement &e)
{
    const QString name = QStringLiteral("storage_size");
    const uint32_t size = TemplateAttrs::requiredU32(e, name);
    // Only 1, 2 or 4 pass. The error shows the attribute's text as written.
    if (!IntegerCodec::hasValueBytes(size)) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return static_cast<uint8_t>(size);
}

uint8_t requiredNumBits(const QDomElement &e)
{
    const QString name = QStringLiteral("num_bits");
    const uint32_t n = TemplateAttrs::requiredU32(e, name);
    // 32 is the width of the value. 0 passes and gives an empty text.
    if (n > 32) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return static_cast<uint8_t>(n);
}
} // namespace

VarBitString::VarBitString(const QDomElement &e)
    : Variavel(TipoBitString, e), storage_size(requiredStorageSize(e)),
      byte_order(IntegerCodec::byteOrderLsb(e)), num_bits(requiredNumBits(e))
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    if (!parse(text, defaultValue)) TemplateAttrs::throwInvalid(QStringLiteral("default"), text);
    value = defaultValue;
}

bool VarBitString::parse(const QString &text, uint32_t &result) const
{
    // Longer text is accepted and its extra characters are ignored. With num_bits 3, "101x" sets
    // flags 0 and 2, giving 5.
    if (text.size() < num_bits) return false;
    // Bits at or above num_bits in result are left untouched.
    for (int i = 0; i < num_bits; ++i) {
        const uint32_t bit = uint32_t(1) << i;
        // Any character other than '1' clears the flag.
        result = text.at(i) == QLatin1Char('1') ? (result | bit) : (result & ~bit);
    }
    return true;
}

void VarBitString::SetValueAsString(const QString &text)
{
    // Working on a copy means a failed parse leaves the value unchanged. Only bits below num_bits
    // take the text's flags.
    uint32_t v = value;
    if (!parse(text, v)) throw UserError(QStringLiteral("Erro ao tentar escrever valor de bitstring."));
    value = v;
}

QString VarBitString::GetValueAsString() const
{
    // With num_bits 4 and value 5, this yields "1010".
    QString text(num_bits, QLatin1Char('0'));
    for (int i = 0; i < num_bits; ++i)
        if (value & (uint32_t(1) << i)) text[i] = QLatin1Char('1');
    return text;
}

bool VarBitString::IsDefault() const
{
    return value == defaultValue;
}

void VarBitString::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, storage_size, byte_order, value);
}

void VarBitString::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), storage_size, byte_order, value);
}

void VarBitString::LoadFromBuffer_RAW(VxBuffer &buf)
{
    LoadDefault();
    // storage_size is always 1, 2 or 4, so get returns a zero-extended value here.
    value = *IntegerCodec::get(buf, offset, storage_size, byte_order);
}

void VarBitString::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    // The default stays when the entry is missing or its length differs from storage_size.
    if (const auto v = IntegerCodec::findEntry(buf, GetTag(), storage_size, byte_order)) value = *v;
}

void VarBitString::LoadDefault()
{
    value = defaultValue;
}

void VarBitString::Increment(uint32_t)
{
    // Flags have no order to step through.
}

} // namespace Var
