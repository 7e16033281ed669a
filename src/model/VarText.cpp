/*
 * Implements three variables: a Latin-1 text of at most max_size characters, a number typed and
 * shown as hexadecimal digits, and a separator that holds nothing. The text is stored one byte per
 * character with a terminating zero. Only characters from U+0001 to U+00FF are accepted, so each
 * byte reads back as the same character. The number is stored like an unsigned integer field
 * through IntegerCodec.
 */
#include "VarText.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/Regional.h"
#include "common/UserError.h"

#include <optional>

namespace Var
{

namespace
{

// Characters a data block can hold as one byte each; U+0000 would end the text early.
bool storable(char32_t c)
{
    return c != 0 && c <= 0xFF;
}

QString describeChar(char32_t c)
{
    // A character that cannot be printed is named by its code, e.g. a tab as "U+0009". Width 4 is
    // a minimum, so higher codes get more digits.
    if (!QChar::isPrint(c)) return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QString::fromUcs4(&c, 1);
}

// Hexadecimal digits only (no sign), at most 32 bits.
std::optional<uint32_t> parseHex(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    uint64_t v = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint64_t>(d);
        // Checked after each digit, so "FFFFFFFF" passes and "100000000" stops at its ninth digit.
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// A size that does not fit the field's byte would wrap to another size.
uint8_t storageSize(const QDomElement &e)
{
    const uint32_t n = TemplateAttrs::requiredU32(e, QStringLiteral("storage_size"));
    if (n > UINT8_MAX)
        TemplateAttrs::throwInvalid(QStringLiteral("storage_size"),
                                    e.attribute(QStringLiteral("storage_size")));
    return static_cast<uint8_t>(n);
}

} // namespace

// ---- VarString ----

VarString::VarString(const QDomElement &e)
    : Variavel(TipoString, e), max_size(TemplateAttrs::requiredU32(e, QStringLiteral("max_size"))),
      fixed(TemplateAttrs::requiredBool(e, QStringLiteral("fixed")))
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    // A default the device cannot hold would never read back equal to itself.
    for (char32_t c : text.toUcs4())
        if (!storable(c)) TemplateAttrs::throwInvalid(QStringLiteral("default"), text);
    // A default longer than max_size is cut, not refused.
    defaultValue = text.left(max_size);
    value = defaultValue;
}

void VarString::SetValueAsString(const QString &text)
{
    // toUcs4 turns a surrogate pair into one code point, which is above U+00FF and so refused.
    // Text longer than max_size is cut rather than refused.
    for (char32_t c : text.toUcs4()) {
        if (!storable(c))
            throw UserError(
                QStringLiteral("Caractere '%1' não permitido em '%2': o equipamento aceita apenas "
                               "caracteres até U+00FF (Latin-1).")
                    .arg(describeChar(c), GetDescricao()));
    }
    value = text.left(max_size);
}

QString VarString::GetValueAsString() const
{
    return value;
}

bool VarString::IsDefault() const
{
    return value == defaultValue;
}

void VarString::SaveToBuffer_RAW(VxBuffer &buf) const
{
    // A fixed field is filled with spaces first, so with max_size 6 the text "AB" leaves 'A', 'B',
    // 0 and three spaces.
    if (fixed) {
        for (uint32_t i = 0; i < max_size; ++i)
            buf.SetU8(offset + i, 0x20);
    }
    const auto length = static_cast<uint32_t>(value.size());
    for (uint32_t i = 0; i < length; ++i)
        buf.SetU8(offset + i, static_cast<uint8_t>(value.at(i).unicode() & 0xFF));
    buf.SetU8(offset + length, 0);
}

void VarString::SaveToBuffer(VxBuffer &buf) const
{
    // An entry's length holds 16 bits: a longer one would corrupt every entry after it.
    constexpr qsizetype maxLength = 0xFFFF - 1;
    // With at most 65534 characters, the length plus the zero byte is at most 65535.
    if (value.size() > maxLength)
        throw UserError(QStringLiteral("Texto de '%1' longo demais para ser salvo: %2 caracteres (máximo %3)")
                            .arg(GetDescricao(), QString::number(value.size()), QString::number(maxLength)));
    buf.AddString(GetTag());
    buf.AddLength(static_cast<uint32_t>(value.size()) + 1);
    // AddString appends the characters and the zero byte.
    buf.AddString(value);
}

void VarString::LoadFromBuffer_RAW(VxBuffer &buf)
{
    // Reading stops at the first zero byte or after max_size bytes; a zero first byte gives an
    // empty text, not the default.
    value.clear();
    QString text;
    for (uint32_t i = 0; i < max_size; ++i) {
        const uint8_t b = buf.GetU8(offset + i);
        if (b == 0) break;
        text.append(QChar(b));
    }
    value = text;
}

void VarString::LoadFromBuffer(VxBuffer &buf)
{
    value.clear();
    // A missing entry leaves an empty text, not the default.
    if (!buf.FindEntry(GetTag())) return;
    const uint32_t n = buf.ReadLength();
    QString text;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = buf.ReadNext();
        if (b == 0) break;
        text.append(QChar(b));
    }
    // An entry without a zero byte is read to its stated length, then cut to max_size.
    value = text.left(max_size);
}

void VarString::LoadDefault()
{
    value = defaultValue;
}

void VarString::Increment(uint32_t) {}

// ---- VarSenha ----

VarSenha::VarSenha(const QDomElement &e)
    : Variavel(TipoUnsigned, e), storage_size(storageSize(e)), byte_order(IntegerCodec::byteOrderLsb(e)),
      min(TemplateAttrs::requiredS32(e, QStringLiteral("min"))),
      max(TemplateAttrs::requiredS32(e, QStringLiteral("max"))),
      decimais(TemplateAttrs::requiredS32(e, QStringLiteral("decimais")))
{
    // The default is the number itself, not its digits: 1234 shows as 04D2.
    const auto d = Regional::parseInteger(TemplateAttrs::required(e, QStringLiteral("default")));
    // The default must fit int32_t; it is not checked against min and max.
    if (!d || *d < INT32_MIN || *d > INT32_MAX)
        throw UserError(QStringLiteral("Erro ao converter valor padão para número"));
    defaultValue = static_cast<int32_t>(*d);
    value = defaultValue;
}

void VarSenha::SetValueAsString(const QString &text)
{
    const auto d = Regional::parseInteger(text);
    if (!d || *d < INT32_MIN || *d > INT32_MAX)
        throw UserError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
    // The range test applies to the digits read as decimal, so "1234" is checked as 1234 and then
    // stored as 0x1234, which is 4660.
    if (*d < min || *d > max)
        throw UserError(
            QStringLiteral("Valor da variável '%1' deve estar entre %2 e %3 V = %4")
                .arg(GetDescricao(), QString::number(min), QString::number(max), QString::number(*d)));
    // The typed digits are the hexadecimal digits of the stored number.
    const auto h = parseHex(text);
    // A sign, for instance, passes the decimal reading but not this one, so "-1" fails here when
    // it is within range.
    if (!h) throw UserError(QStringLiteral("Impossível salvar valor '%1'").arg(text));
    value = static_cast<int32_t>(*h);
}

QString VarSenha::GetValueAsString() const
{
    // Uppercase hexadecimal padded to at least four digits: 4660 shows as "1234", 10 as "000A",
    // and -1, through the uint32_t cast, as "FFFFFFFF".
    return QStringLiteral("%1").arg(static_cast<uint32_t>(value), 4, 16, QLatin1Char('0')).toUpper();
}

bool VarSenha::IsDefault() const
{
    return value == defaultValue;
}

// The same fields as an unsigned variable of that size.
void VarSenha::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, storage_size, byte_order, static_cast<uint32_t>(value));
}

void VarSenha::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), storage_size, byte_order, static_cast<uint32_t>(value));
}

void VarSenha::LoadFromBuffer_RAW(VxBuffer &buf)
{
    // Reset first, so a field that cannot be read leaves the default.
    LoadDefault();
    if (const auto v = IntegerCodec::get(buf, offset, storage_size, byte_order))
        value = static_cast<int32_t>(*v);
}

void VarSenha::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    // As above, a missing entry leaves the default.
    if (const auto v = IntegerCodec::findEntry(buf, GetTag(), storage_size, byte_order))
        value = static_cast<int32_t>(*v);
}

void VarSenha::LoadDefault()
{
    value = defaultValue;
}

void VarSenha::Increment(uint32_t) {}

// ---- VarSeparador ----

VarSeparador::VarSeparador(const QDomElement &e) : Variavel(TipoSeparador, e) {}

void VarSeparador::SetValueAsString(const QString &) {}

QString VarSeparador::GetValueAsString() const
{
    return {};
}

// Nothing is stored, so the separator always reports its default and every buffer operation below
// does nothing.
bool VarSeparador::IsDefault() const
{
    return true;
}

void VarSeparador::SaveToBuffer_RAW(VxBuffer &) const {}
void VarSeparador::SaveToBuffer(VxBuffer &) const {}
void VarSeparador::LoadFromBuffer_RAW(VxBuffer &) {}
void VarSeparador::LoadFromBuffer(VxBuffer &) {}
void VarSeparador::LoadDefault() {}
void VarSeparador::Increment(uint32_t) {}

} // namespace Var
