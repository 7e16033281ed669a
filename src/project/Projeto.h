#pragma once
#include "project/Rede.h"

#include <cstdint>
#include <memory>
#include <vector>

// The networks of a project, in tree order; the tree's model shows it, it holds no widget state.
class Projeto
{
public:
    Projeto();
    ~Projeto();
    Projeto(const Projeto &) = delete;
    Projeto &operator=(const Projeto &) = delete;

    int Count() const { return static_cast<int>(redes.size()); }
    // Null when out of range.
    Rede *At(int index) const;
    // Appends; the project owns the network from then on.
    Rede &Add(std::unique_ptr<Rede> rede);
    // Destroys the network (disconnecting it first); nothing when out of range.
    void Remove(int index);
    // Destroys every network, last first.
    void Clear();

    // Any device of any network with `modified`, in tree order, stopping at the first.
    bool HaEquipsModificados() const;
    // Whether a device of the network already has that address; false for -1.
    static bool EnderecoExiste(const Rede &rede, int32_t address);

private:
    std::vector<std::unique_ptr<Rede>> redes;
};
