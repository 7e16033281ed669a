#pragma once
#include <QDomElement>
#include <memory>

class Equipamento;
namespace Var
{
class Variavel;
}

// Builds the variable an element of a device template declares, chosen by its "tipo"
// (any letter case). Returns null for a "tipo" outside the table; raises UserError when
// the element's attributes do not convert. `equipamento` is the device template being
// built: list variables find their item list in it and structs build their members.
std::unique_ptr<Var::Variavel> CriaVariavel(Equipamento &equipamento, const QDomElement &element);
