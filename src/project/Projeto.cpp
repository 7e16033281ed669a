/*
 * Keeps the project's networks as owned pointers in a vector, in tree order, and answers index
 * lookups and device queries over them. Remove and Clear first move a network out of its slot and
 * then drop it, so the list never holds a destroyed one, and the destructor goes through Clear,
 * last network first.
 */
#include "Projeto.h"

#include "Rede.h"
#include "devices/Equipamento.h"

Projeto::Projeto() = default;

Projeto::~Projeto()
{
    Clear();
}

Rede *Projeto::At(int index) const
{
    // The range check comes before the size_t cast, so a negative index gives null instead of
    // wrapping to a huge position.
    if (index < 0 || index >= Count()) return nullptr;
    return redes[static_cast<size_t>(index)].get();
}

Rede &Projeto::Add(std::unique_ptr<Rede> rede)
{
    redes.push_back(std::move(rede));
    return *redes.back();
}

void Projeto::Remove(int index)
{
    if (index < 0 || index >= Count()) return;
    // Taken out of the list before it is destroyed, so the list never shows a half-destroyed network.
    std::unique_ptr<Rede> gone = std::move(redes[static_cast<size_t>(index)]);
    redes.erase(redes.begin() + index);
}

void Projeto::Clear()
{
    while (!redes.empty()) {
        std::unique_ptr<Rede> gone = std::move(redes.back());
        redes.pop_back();
    }
}

bool Projeto::HaEquipsModificados() const
{
    for (const auto &rede : redes) {
        for (uint32_t i = 0; i < rede->equips.Count(); ++i)
            if (rede->equips.At(i)->modified) return true;
    }
    return false;
}

bool Projeto::EnderecoExiste(const Rede &rede, int32_t address)
{
    if (address == -1) return false;
    for (uint32_t i = 0; i < rede.equips.Count(); ++i)
        if (rede.equips.At(i)->end == address) return true;
    return false;
}
