/*
 * Implements a list-choice variable whose value is a plain int32_t. Text and the template default
 * accept any signed or unsigned 32-bit number, with no membership or range check. The value is
 * stored like the integer variables, through IntegerCodec at offset or as a tagged entry. Clone
 * looks the list up again by id, so the copy refers to the list that the given lookup finds.
 */
#include "VarLista.h"

#include "IntegerCodec.h"
#include "TemplateAttrs.h"
#include "common/Regional.h"
#include "common/UserError.h"

#include <optional>

namespace Var
{

namespace
{
// A 32-bit whole number: signed, or the unsigned form an item's value may take.
std::optional<int32_t> parseValue(const QString &text)
{
    const auto v = Regional::parseInteger(text);
    // Accepts INT32_MIN..UINT32_MAX and keeps the 32 bits: "4294967295" becomes -1, so it and "-1"
    // store the same value and both read back as "-1".
    if (!v || *v < INT32_MIN || *v > static_cast<qint64>(UINT32_MAX)) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(*v));
}

// Any size, as for the unsigned variables; only 1, 2 and 4 carry value bytes.
uint8_t requiredStorageSize(const QDomElement &e)
{
    const QString name = QStringLiteral("storage_size");
    const uint32_t size = TemplateAttrs::requiredU32(e, name);
    // Values above 255 would not fit the uint8_t member.
    if (size > UINT8_MAX) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return static_cast<uint8_t>(size);
}

int32_t requiredDefault(const QDomElement &e)
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const auto v = parseValue(text);
    if (!v) throw UserError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
    return *v;
}
} // namespace

VarLista::VarLista(const QDomElement &e, const Lista::ListaItens *lista)
    : Variavel(TipoLista, e), lista(lista), storage_size(requiredStorageSize(e)),
      byte_order(IntegerCodec::byteOrderLsb(e)), defaultValue(requiredDefault(e))
{
    value = defaultValue;
}

VarLista::VarLista(const VarLista &other, const Lista::ListaItens *lista)
    : Variavel(other), lista(lista), storage_size(other.storage_size), byte_order(other.byte_order),
      value(other.value), defaultValue(other.defaultValue)
{
}

std::unique_ptr<Variavel> VarLista::Clone(const Lista::Busca &listas) const
{
    // The copy has no list when this one has none or listas is empty; otherwise it gets whatever
    // the lookup returns for the id.
    const Lista::ListaItens *own = lista && listas ? listas(lista->GetId()) : nullptr;
    return std::make_unique<VarLista>(*this, own);
}

void VarLista::SetValueAsString(const QString &text)
{
    const auto v = parseValue(text);
    // Any number in range is kept, whether or not the list has an item with it.
    if (!v) throw UserError(QStringLiteral("Impossível salvar valor '%1'").arg(text));
    value = *v;
}

QString VarLista::GetValueAsString() const
{
    return QString::number(value);
}

bool VarLista::IsDefault() const
{
    return value == defaultValue;
}

void VarLista::SaveToBuffer_RAW(VxBuffer &buf) const
{
    IntegerCodec::set(buf, offset, storage_size, byte_order, static_cast<uint32_t>(value));
}

void VarLista::SaveToBuffer(VxBuffer &buf) const
{
    IntegerCodec::addEntry(buf, GetTag(), storage_size, byte_order, static_cast<uint32_t>(value));
}

void VarLista::LoadFromBuffer_RAW(VxBuffer &buf)
{
    // Reset first, so a field that IntegerCodec::get cannot read leaves the default.
    LoadDefault();
    if (const auto v = IntegerCodec::get(buf, offset, storage_size, byte_order))
        value = static_cast<int32_t>(*v);
}

void VarLista::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    if (const auto v = IntegerCodec::findEntry(buf, GetTag(), storage_size, byte_order))
        value = static_cast<int32_t>(*v);
}

void VarLista::LoadDefault()
{
    value = defaultValue;
}

void VarLista::Increment(uint32_t)
{
    // The next number need not be a choice of the list.
}

} // namespace Var
