/*
 * Reads the template attributes of the unsigned and signed variables into VarInteger Limits, which
 * the constructors compute before the base class is built. For absent attributes the unsigned kind
 * falls back to min 0, max UINT32_MAX, no decimals and default 0. The signed kind requires every
 * attribute.
 */
#include "VarNumeric.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "common/Regional.h"
#include "common/UserError.h"

namespace Var
{

namespace
{
[[noreturn]] void throwNotInteger(const QString &text)
{
    throw UserError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
}

uint32_t decimaisOf(const QDomElement &e, bool required)
{
    const QString name = QStringLiteral("decimais");
    // With required false, an absent attribute gives 0 places.
    const uint32_t d =
        required ? TemplateAttrs::requiredU32(e, name) : TemplateAttrs::optionalU32(e, name, 0);
    // More places than a 64-bit number has digits cannot be shown or typed back.
    if (d > IntegerCodec::maxDecimais) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return d;
}

VarInteger<uint32_t>::Limits unsignedLimits(const QDomElement &e)
{
    VarInteger<uint32_t>::Limits l{};
    // No upper bound on the size here, unlike the signed kind below.
    l.storage_size = TemplateAttrs::requiredU32(e, QStringLiteral("storage_size"));
    l.min = TemplateAttrs::optionalU32(e, QStringLiteral("min"), 0);
    l.max = TemplateAttrs::optionalU32(e, QStringLiteral("max"), UINT32_MAX);
    l.decimais = decimaisOf(e, false);
    l.defaultValue = 0;
    const QString name = QStringLiteral("default");
    if (e.hasAttribute(name)) {
        const QString text = e.attribute(name);
        const std::optional<qint64> v = Regional::parseInteger(text);
        if (!v) throwNotInteger(text);
        // Only the low 32 bits are kept, with no range test: "-1" becomes 4294967295 and
        // "4294967296" becomes 0.
        l.defaultValue = static_cast<uint32_t>(static_cast<quint64>(*v)); // the low 32 bits
    }
    return l;
}

VarInteger<int32_t>::Limits signedLimits(const QDomElement &e)
{
    VarInteger<int32_t>::Limits l{};
    const QString sizeName = QStringLiteral("storage_size");
    l.storage_size = TemplateAttrs::requiredU32(e, sizeName);
    if (l.storage_size > UINT8_MAX) TemplateAttrs::throwInvalid(sizeName, e.attribute(sizeName));
    l.min = TemplateAttrs::requiredS32(e, QStringLiteral("min"));
    l.max = TemplateAttrs::requiredS32(e, QStringLiteral("max"));
    l.decimais = decimaisOf(e, true);
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const std::optional<qint64> v = Regional::parseInteger(text);
    // Defaults outside int32_t are refused; neither kind checks the default against min and max.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) throwNotInteger(text);
    l.defaultValue = static_cast<int32_t>(*v);
    return l;
}
} // namespace

VarUnsigned::VarUnsigned(const QDomElement &e) : VarInteger(TipoUnsigned, e, unsignedLimits(e)) {}

VarSigned::VarSigned(const QDomElement &e) : VarInteger(TipoSigned, e, signedLimits(e)) {}

} // namespace Var
