/*
 * Implements the shared integer variable. Text is parsed with IntegerCodec::parseScaled into a
 * 64-bit number, narrowed to T, then checked against min and max. The value moves to and from a
 * storage_size-byte field, either at offset in a raw block or as a tagged entry. Both loads reset
 * to the default first, so a field or entry that is not found leaves the default in place.
 */
#include "VarInteger.h"

#include "IntegerCodec.h"
#include "VxBuffer.h"
#include "common/UserError.h"

namespace Var
{

template <typename T>
VarInteger<T>::VarInteger(uint8_t tipoCode, const QDomElement &element, const Limits &limits)
    : Variavel(tipoCode, element), storage_size(limits.storage_size),
      byte_order(IntegerCodec::byteOrderLsb(element)), min(limits.min), max(limits.max),
      decimais(limits.decimais), value(limits.defaultValue), defaultValue(limits.defaultValue)
{
}

template <typename T> std::optional<T> VarInteger<T>::ParseValue(const QString &text) const
{
    const std::optional<qint64> v = IntegerCodec::parseScaled(text, decimais);
    if (!v) return std::nullopt;
    if constexpr (std::is_signed_v<T>) {
        // The 64-bit result must fit T before the cast: for int32_t, 3000000000 gives nullopt
        // instead of a wrapped negative number.
        if (*v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(*v);
    } else {
        if (*v < 0 || *v > qint64(std::numeric_limits<T>::max())) return std::nullopt; // never wrapped
        return static_cast<T>(*v);
    }
}

template <typename T> void VarInteger<T>::SetValueAsString(const QString &text)
{
    // A negative number is below an unsigned variable's range, not a value to wrap around.
    const bool negative = std::is_unsigned_v<T> && IntegerCodec::parseScaled(text, decimais).value_or(0) < 0;
    // Unparsable text counts as not negative through value_or(0) and reaches ParseValue, which
    // ends in the "Impossível salvar" error. A negative text on an unsigned variable borrows min
    // only so that the range error below is raised: "-5" reports the range instead of a parse
    // failure.
    const std::optional<T> v = negative ? std::optional<T>(min) : ParseValue(text);
    if (!v) throw UserError(QStringLiteral("Impossível salvar valor '") + text + QLatin1Char('\''));
    if (negative || *v < min || *v > max)
        throw UserError(QStringLiteral("Valor da variável '") + GetDescricao() +
                        QStringLiteral("' deve estar entre ") + QString::number(min) + QStringLiteral(" e ") +
                        QString::number(max));
    // Assigned only after every check, so a thrown error leaves the previous value.
    value = *v;
}

template <typename T> QString VarInteger<T>::GetValueAsString() const
{
    return IntegerCodec::formatScaled(value, decimais);
}

template <typename T> T VarInteger<T>::FromRaw(uint32_t raw) const
{
    if constexpr (std::is_signed_v<T>)
        return IntegerCodec::signExtend(raw, storage_size);
    else
        return raw;
}

template <typename T> void VarInteger<T>::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, storage_size, byte_order, static_cast<uint32_t>(value));
}

template <typename T> void VarInteger<T>::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), storage_size, byte_order, static_cast<uint32_t>(value));
}

template <typename T> void VarInteger<T>::LoadFromBuffer_RAW(VxBuffer &buf)
{
    LoadDefault();
    if (const auto raw = IntegerCodec::get(buf, offset, storage_size, byte_order)) value = FromRaw(*raw);
}

template <typename T> void VarInteger<T>::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    if (const auto raw = IntegerCodec::findEntry(buf, GetTag(), storage_size, byte_order))
        value = FromRaw(*raw);
}

template <typename T> void VarInteger<T>::Increment(uint32_t count)
{
    // The sum is taken in uint32_t and wraps modulo 2^32: for uint32_t, 4294967295 plus 2 gives 1.
    value = static_cast<T>(static_cast<uint32_t>(value) + count);
}

template class VarInteger<uint32_t>;
template class VarInteger<int32_t>;

} // namespace Var
