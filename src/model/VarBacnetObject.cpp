/*
 * Holds a BACnet object identifier as a 32-bit number and stores it as a 4-byte field in the order
 * given by "byte_order". The field goes either at the variable's offset in a raw block or into a
 * tagged vxconfigs entry. The "default" attribute is read once at construction, and LoadDefault
 * and LoadFromBuffer fall back to it.
 */
#include "VarBacnetObject.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "common/Regional.h"
#include "common/UserError.h"

namespace Var
{

namespace
{
uint32_t requiredDefault(const QDomElement &e)
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const auto v = Regional::parseInteger(text);
    // Like SetValueAsString, this keeps only the low 32 bits of the parsed number, so "4294967297"
    // becomes 1.
    if (!v) throw UserError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
    return static_cast<uint32_t>(*v);
}
} // namespace

VarBacnetObject::VarBacnetObject(const QDomElement &e)
    : Variavel(TipoBacnetObject, e), byte_order(IntegerCodec::byteOrderLsb(e)),
      defaultValue(requiredDefault(e))
{
    value = defaultValue;
}

void VarBacnetObject::SetValueAsString(const QString &text)
{
    // A 64-bit whole number, of which the low 32 bits are kept.
    const auto v = Regional::parseInteger(text);
    if (!v) throw UserError(QStringLiteral("Impossível salvar valor '%1'").arg(text));
    value = static_cast<uint32_t>(*v);
}

QString VarBacnetObject::GetValueAsString() const
{
    return QString::number(value);
}

bool VarBacnetObject::IsDefault() const
{
    return value == defaultValue;
}

void VarBacnetObject::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, 4, byte_order, value);
}

void VarBacnetObject::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), 4, byte_order, value);
}

void VarBacnetObject::LoadFromBuffer_RAW(VxBuffer &buf)
{
    // Size 4 always carries value bytes, so get returns a value here.
    value = *IntegerCodec::get(buf, offset, 4, byte_order);
}

void VarBacnetObject::LoadFromBuffer(VxBuffer &buf)
{
    // The default is set first, so a missing entry, or one whose length is not 4, leaves the
    // default and not the previous value.
    LoadDefault();
    if (const auto v = IntegerCodec::findEntry(buf, GetTag(), 4, byte_order)) value = *v;
}

void VarBacnetObject::LoadDefault()
{
    value = defaultValue;
}

void VarBacnetObject::Increment(uint32_t count)
{
    // Unsigned addition wraps modulo 2^32: 4294967295 plus 1 gives 0.
    value += count;
}

} // namespace Var
