#include "VarFloat.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/Regional.h"
#include "common/UserError.h"

#include <algorithm>
#include <cmath>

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

// The value as shown with `places` decimals. A negative value that rounds to zero shows as
// zero: "-0,00" would read back as a different text.
QString shown(double v, int places)
{
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    QString text = Regional::formatFixed(v, places);
    const bool zero = std::none_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (zero && text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
    return text;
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
    auto outOfRange = [this] {
        return UserError(QStringLiteral("Valor da variável '") + GetDescricao() +
                         QStringLiteral("' deve estar entre ") + Regional::formatGeneral(min, 15) +
                         QStringLiteral(" e ") + Regional::formatGeneral(max, 15));
    };
    // What a device may hold and the pages show, but no typed value: outside every range.
    const QString t = text.trimmed();
    for (const char *special : {"NaN", "Inf", "+Inf", "-Inf", "Infinity", "+Infinity", "-Infinity"})
        if (t.compare(QLatin1String(special), Qt::CaseInsensitive) == 0) throw outOfRange();
    const std::optional<float> parsed = Regional::parseFloat(text);
    if (!parsed) throwNotFloat(text);
    float x = *parsed;
    if (!std::isfinite(x)) throw outOfRange();
    const int places = static_cast<int>(decimais);
    if (x < min || x > max) {
        // A bound shows rounded to `decimais`; that text stands for the bound itself, so every
        // text this variable shows is taken back.
        const QString text = shown(x, places);
        if (x < min && text == shown(min, places))
            x = min;
        else if (x > max && text == shown(max, places))
            x = max;
        else
            throw outOfRange();
    }
    value = x;
}

QString VarFloat::GetValueAsString() const
{
    return shown(value, static_cast<int>(decimais));
}

void VarFloat::SaveToBuffer_RAW(VxBuffer &buf) const
{
    byte_order ? buf.SetF32LE(offset, value) : buf.SetF32BE(offset, value);
}

void VarFloat::SaveToBuffer(VxBuffer &buf) const
{
    buf.AddString(GetTag());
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
    if (buf.FindEntry(GetTag()) && buf.ReadLength() == 4)
        value = byte_order ? buf.ReadNextF32LE() : buf.ReadNextF32BE();
}

void VarFloat::Increment(uint32_t count)
{
    value = static_cast<float>(static_cast<double>(value) + count);
}

} // namespace Var
