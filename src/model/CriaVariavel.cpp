#include "CriaVariavel.h"

#include "TemplateAttrs.h"
#include "VarDateTime.h"
#include "VarNumeric.h"
#include "VarText.h"
#include "devices/Equipamento.h"

#include <QLatin1StringView>
#include <iterator>

namespace
{
using Maker = std::unique_ptr<Var::Variavel> (*)(Equipamento &, const QDomElement &);

template <class T> std::unique_ptr<Var::Variavel> make(Equipamento &, const QDomElement &e)
{
    return std::make_unique<T>(e);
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
    {QLatin1StringView("ip"), nullptr},
    {QLatin1StringView("bitstring"), nullptr},
    {QLatin1StringView("lista"), nullptr},
    {QLatin1StringView("proghoraria"), nullptr},
    {QLatin1StringView("senha"), &make<Var::VarSenha>},
    {QLatin1StringView("separador"), &make<Var::VarSeparador>},
    {QLatin1StringView("bacnetobject"), nullptr},
    {QLatin1StringView("struct"), nullptr},
};
} // namespace

std::unique_ptr<Var::Variavel> CriaVariavel(Equipamento &equipamento, const QDomElement &element)
{
    const QString tipo = TemplateAttrs::required(element, QStringLiteral("tipo")).toLower();
    for (const Entry &entry : table) {
        if (tipo == entry.keyword) return entry.maker ? entry.maker(equipamento, element) : nullptr;
    }
    return nullptr;
}
