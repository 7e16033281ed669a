#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace Lista
{

// One choice of an item list: the text shown and the number stored.
struct Item {
    QString descricao;
    uint32_t valor = 0;
};

// A named list of choices of a device template; list variables refer to it by id.
class ListaItens
{
public:
    explicit ListaItens(uint32_t id) : id(id) {}

    void Add(const QString &descricao, uint32_t valor) { itens.push_back(Item{descricao, valor}); }
    uint32_t GetId() const { return id; }
    uint32_t Count() const { return static_cast<uint32_t>(itens.size()); }
    // Raises std::out_of_range at or beyond Count().
    const Item &At(uint32_t index) const { return itens.at(index); }

private:
    std::vector<Item> itens;
    uint32_t id;
};

// How the variables of a template find its item lists: the list with that id, or null.
using Busca = std::function<const ListaItens *(uint32_t id)>;

} // namespace Lista
