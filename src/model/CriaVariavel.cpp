/*
 * Maps a template element's "tipo" keyword to a factory. CriaVariavel lowercases the keyword,
 * scans the table in order, and calls the first matching entry's maker with the lookup and the
 * element. Most types are built straight from the element through make<T>. List variables resolve
 * their item list by id first, and structs receive the lookup itself to hand on to their members.
 */
#include "CriaVariavel.h"

#include "TemplateAttrs.h"
#include "VarBacnetObject.h"
#include "VarBitString.h"
#include "VarDateTime.h"
#include "VarIP.h"
#include "VarLista.h"
#include "VarNumeric.h"
#include "VarProgHoraria.h"
#include "VarStruct.h"
#include "VarText.h"

#include <QLatin1StringView>
#include <iterator>

namespace
{
using Maker = std::unique_ptr<Var::Variavel> (*)(const Lista::Busca &, const QDomElement &);

// The unused lookup parameter gives every maker the same Maker signature, so all of them fit in
// one table.
template <class T> std::unique_ptr<Var::Variavel> make(const Lista::Busca &, const QDomElement &e)
{
    return std::make_unique<T>(e);
}

// The list is resolved before the variable is built; an unknown id leaves it without one.
std::unique_ptr<Var::Variavel> makeLista(const Lista::Busca &listas, const QDomElement &e)
{
    // A missing or unconvertible lista_id raises through TemplateAttrs before any variable is
    // built.
    const uint32_t id = TemplateAttrs::requiredU32(e, QStringLiteral("lista_id"));
    // An empty lookup yields a null list, the same as an unknown id.
    return std::make_unique<Var::VarLista>(e, listas ? listas(id) : nullptr);
}

std::unique_ptr<Var::Variavel> makeStruct(const Lista::Busca &listas, const QDomElement &e)
{
    return std::make_unique<Var::VarStruct>(listas, e);
}

struct Entry {
    QLatin1StringView keyword;
    Maker maker; // null: the type is not built yet
};

// In the order the keywords are compared.
const Entry table[] = {
    {QLatin1StringView("unsigned"), &make<Var::VarUnsigned>},
    {QLatin1StringView("signed"), &make<Var::VarSigned>},
    {QLatin1StringView("float"), &make<Var::VarFloat>},
    {QLatin1StringView("string"), &make<Var::VarString>},
    {QLatin1StringView("date"), &make<Var::VarDate>},
    {QLatin1StringView("time"), &make<Var::VarTime>},
    {QLatin1StringView("ip"), &make<Var::VarIP>},
    {QLatin1StringView("bitstring"), &make<Var::VarBitString>},
    {QLatin1StringView("lista"), &makeLista},
    {QLatin1StringView("proghoraria"), &make<Var::VarProgHoraria>},
    {QLatin1StringView("senha"), &make<Var::VarSenha>},
    {QLatin1StringView("separador"), &make<Var::VarSeparador>},
    {QLatin1StringView("bacnetobject"), &make<Var::VarBacnetObject>},
    {QLatin1StringView("struct"), &makeStruct},
};
} // namespace

std::unique_ptr<Var::Variavel> CriaVariavel(const Lista::Busca &listas, const QDomElement &element)
{
    const QString tipo = TemplateAttrs::required(element, QStringLiteral("tipo")).toLower();
    for (const Entry &entry : table) {
        // The comparison is an exact match after lowercasing. For example, "Float" matches
        // "float". An entry without a maker gives null, just like an unknown keyword.
        if (tipo == entry.keyword) return entry.maker ? entry.maker(listas, element) : nullptr;
    }
    return nullptr;
}
