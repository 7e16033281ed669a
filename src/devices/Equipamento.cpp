#include "Equipamento.h"

#include "model/VarNumeric.h"

Equipamento::Equipamento() = default;
Equipamento::~Equipamento() = default;

Lista::ListaItens *Equipamento::FindList(uint32_t id) const
{
    for (const auto &list : lists)
        if (list->GetId() == id) return list.get();
    return nullptr;
}
