#include "VarFloat.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/Regional.h"
#include "common/UserError.h"

namespace Var
{

namespace
{
[[noreturn]] void throwNotFloat(const QString &text)
{
    throw UserError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

uint32_t floatDecimais(const QDomElement &e)
{
    const QString name = QStringLiteral("decimais");
    const uint32_t d = TemplateAttrs::requiredU32(e, name);
    if (d > IntegerCodec::maxDecimais) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return d;
}

// Bounds take "." or "," as the decimal separator under any regional settings; there is no
// group separator, so "0,5" is always a half.
float bound(const QDomElement &e, const QString &name)
{
    QString text = TemplateAttrs::required(e, name);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<float> v = Regional::parseFloat(text, QLatin1Char('.'));
    if (!v)
        throw UserError(QStringLiteral("Erro ao converter '") + e.attribute(QStringLiteral("descricao")) +
                        QStringLiteral("' para número"));
    return *v;
}

float defaultOf(const QDomElement &e)
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const std::optional<float> v = Regional::parseFloat(text, QLatin1Char('.'));
    if (!v) throwNotFloat(text);
    return *v;
}
} // namespace

VarFloat::VarFloat(const QDomElement &e)
    : Variavel(TipoFloat, e), byte_order(IntegerCodec::byteOrderLsb(e)), decimais(floatDecimais(e)),
      min(bound(e, QStringLiteral("min"))), max(bound(e, QStringLiteral("max"))), defaultValue(defaultOf(e)),
      value(defaultValue)
{
}

void VarFloat::SetValueAsString(const QString &text)
{
    const std::optional<float> parsed = Regional::parseFloat(text);
    if (!parsed) throwNotFloat(text);
    float x = *parsed;
    const int places = static_cast<int>(decimais);
    if (x < min || x > max) {
        // A bound shows rounded to `decimais`; that text stands for the bound itself, so every
        // text this variable shows is taken back.
        const QString shown = Regional::formatFixed(x, places);
        if (x < min && shown == Regional::formatFixed(min, places))
            x = min;
        else if (x > max && shown == Regional::formatFixed(max, places))
            x = max;
        else
            throw UserError(QStringLiteral("Valor da variável '") + descricao +
                            QStringLiteral("' deve estar entre ") + Regional::formatGeneral(min, 15) +
                            QStringLiteral(" e ") + Regional::formatGeneral(max, 15));
    }
    value = x;
}

QString VarFloat::GetValueAsString() const
{
    return Regional::formatFixed(value, static_cast<int>(decimais));
}

void VarFloat::SaveToBuffer_RAW(VxBuffer &buf) const
{
    byte_order ? buf.SetF32LE(offset, value) : buf.SetF32BE(offset, value);
}

void VarFloat::SaveToBuffer(VxBuffer &buf) const
{
    buf.AddString(tag);
    buf.AddLength(4);
    byte_order ? buf.AddF32LE(value) : buf.AddF32BE(value);
}

void VarFloat::LoadFromBuffer_RAW(VxBuffer &buf)
{
    value = byte_order ? buf.GetF32LE(offset) : buf.GetF32BE(offset);
}

void VarFloat::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    if (buf.FindEntry(tag) && buf.ReadLength() == 4)
        value = byte_order ? buf.ReadNextF32LE() : buf.ReadNextF32BE();
}

void VarFloat::Increment(uint32_t count)
{
    value = static_cast<float>(static_cast<double>(value) + count);
}

} // namespace Var
