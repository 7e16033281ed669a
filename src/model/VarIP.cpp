#include "VarIP.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "common/UserError.h"

#include <QList>

namespace Var
{

namespace
{
// Decimal digits only, at most `maxDigits` of them.
std::optional<uint64_t> digits(QStringView text, int maxDigits)
{
    // Capping the digit count keeps the 64-bit sum from overflowing, since 10 digits stay below
    // 10^10. An empty field, as in "1..2.3", is rejected.
    if (text.isEmpty() || text.size() > maxDigits) return std::nullopt;
    uint64_t v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c.unicode() - '0');
    }
    return v;
}

uint32_t requiredDefault(const QDomElement &e)
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const auto v = VarIP::parseAddress(text);
    if (!v) TemplateAttrs::throwInvalid(QStringLiteral("default"), text);
    return *v;
}
} // namespace

std::optional<uint32_t> VarIP::parseAddress(const QString &text)
{
    const QString t = text.trimmed();
    const QList<QStringView> fields = QStringView(t).split(QLatin1Char('.'));
    // A single field is a whole number of up to 10 digits, so "3232235777" is 192.168.1.1.
    if (fields.size() == 1) {
        const auto v = digits(fields.front(), 10);
        if (!v || *v > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(*v);
    }
    // Two, three or five fields are rejected.
    if (fields.size() != 4) return std::nullopt;
    uint32_t address = 0;
    for (QStringView field : fields) {
        const auto v = digits(field, 3);
        if (!v || *v > 255) return std::nullopt;
        address = (address << 8) | static_cast<uint32_t>(*v);
    }
    return address;
}

QString VarIP::toDotted(uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

VarIP::VarIP(const QDomElement &e)
    : Variavel(TipoIP, e), zero(TemplateAttrs::requiredBool(e, QStringLiteral("zero"))),
      defaultValue(requiredDefault(e)), byte_order(IntegerCodec::byteOrderLsb(e))
{
    value = defaultValue;
}

void VarIP::SetValueAsString(const QString &text)
{
    const auto v = parseAddress(text);
    if (!v)
        throw UserError(
            QStringLiteral("Endereço IP inválido: '%1'. Use quatro números de 0 a 255 separados por pontos.")
                .arg(text));
    // Only typed text is checked, so the template default and loaded buffers may still hold zero.
    if (*v == 0 && !zero) throw UserError(QStringLiteral("Não é permitido configurar IP com valor zerado"));
    value = *v;
}

QString VarIP::GetValueAsString() const
{
    // Shown as a decimal number, not in dotted form.
    return QString::number(value);
}

bool VarIP::IsDefault() const
{
    return value == defaultValue;
}

void VarIP::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, 4, byte_order, value);
}

void VarIP::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), 4, byte_order, value);
}

void VarIP::LoadFromBuffer_RAW(VxBuffer &buf)
{
    // Size 4 always carries value bytes, so get returns a value here.
    value = *IntegerCodec::get(buf, offset, 4, byte_order);
}

void VarIP::LoadFromBuffer(VxBuffer &buf)
{
    // A missing or malformed entry keeps the address held.
    if (const auto v = IntegerCodec::findEntry(buf, GetTag(), 4, byte_order)) value = *v;
}

void VarIP::LoadDefault()
{
    value = defaultValue;
}

void VarIP::Increment(uint32_t count)
{
    value += count;
}

} // namespace Var
