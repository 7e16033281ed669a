#include "VarNumeric.h"

#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/UserError.h"

// Placeholder bodies; the numeric variables are completed next.
namespace Var
{

VarUnsigned::VarUnsigned(const QDomElement &e)
    : Variavel(TipoUnsigned, e), storage_size(TemplateAttrs::requiredU32(e, QStringLiteral("storage_size"))),
      byte_order(e.attribute(QStringLiteral("byte_order")) == QLatin1String("LSB")),
      min(TemplateAttrs::optionalU32(e, QStringLiteral("min"), 0)),
      max(TemplateAttrs::optionalU32(e, QStringLiteral("max"), UINT32_MAX)),
      decimais(TemplateAttrs::optionalU32(e, QStringLiteral("decimais"), 0))
{
}
void VarUnsigned::SetValueAsString(const QString &) {}
QString VarUnsigned::GetValueAsString() const
{
    return QString::number(value);
}
bool VarUnsigned::IsDefault() const
{
    return value == defaultValue;
}
void VarUnsigned::SaveToBuffer_RAW(VxBuffer &) const {}
void VarUnsigned::SaveToBuffer(VxBuffer &) const {}
void VarUnsigned::LoadFromBuffer_RAW(VxBuffer &) {}
void VarUnsigned::LoadFromBuffer(VxBuffer &) {}
void VarUnsigned::LoadDefault()
{
    value = defaultValue;
}
void VarUnsigned::Increment(uint32_t count)
{
    value += count;
}

VarSigned::VarSigned(const QDomElement &e)
    : Variavel(TipoSigned, e), storage_size(0), byte_order(false), min(0), max(0), decimais(0)
{
}
void VarSigned::SetValueAsString(const QString &) {}
QString VarSigned::GetValueAsString() const
{
    return QString::number(value);
}
bool VarSigned::IsDefault() const
{
    return value == defaultValue;
}
void VarSigned::SaveToBuffer_RAW(VxBuffer &) const {}
void VarSigned::SaveToBuffer(VxBuffer &) const {}
void VarSigned::LoadFromBuffer_RAW(VxBuffer &) {}
void VarSigned::LoadFromBuffer(VxBuffer &) {}
void VarSigned::LoadDefault()
{
    value = defaultValue;
}
void VarSigned::Increment(uint32_t count)
{
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + count);
}

VarFloat::VarFloat(const QDomElement &e)
    : Variavel(TipoFloat, e), byte_order(false), min(0), max(0), decimais(0)
{
}
void VarFloat::SetValueAsString(const QString &) {}
QString VarFloat::GetValueAsString() const
{
    return QString::number(value);
}
bool VarFloat::IsDefault() const
{
    return value == defaultValue;
}
void VarFloat::SaveToBuffer_RAW(VxBuffer &) const {}
void VarFloat::SaveToBuffer(VxBuffer &) const {}
void VarFloat::LoadFromBuffer_RAW(VxBuffer &) {}
void VarFloat::LoadFromBuffer(VxBuffer &) {}
void VarFloat::LoadDefault()
{
    value = defaultValue;
}
void VarFloat::Increment(uint32_t count)
{
    value += static_cast<float>(count);
}

} // namespace Var
