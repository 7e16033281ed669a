#pragma once
#include "ListaItens.h"

#include <QDomElement>
#include <memory>

namespace Var
{
class Variavel;
}

// Builds the variable an element of a device template declares, chosen by its "tipo"
// (any letter case). Returns null for a "tipo" outside the table; raises UserError when
// the element's attributes do not convert. List variables find their item list through
// `listas` (which may be empty: no lists), and structs hand it on to their members.
std::unique_ptr<Var::Variavel> CriaVariavel(const Lista::Busca &listas, const QDomElement &element);
