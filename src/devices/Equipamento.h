#pragma once
#include "devices/Lista.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace Var
{
class Variavel;
class VarUnsigned;
} // namespace Var

// One device of a network, built from its model's template: header, item lists, variable
// groups, and what belongs to the physical unit (address, location, flags).
class Equipamento
{
public:
    // One page of the editor: a named group of variables in document order.
    struct GrupoVars {
        QString descricao;
        std::vector<std::unique_ptr<Var::Variavel>> vars;
    };

    Equipamento();
    ~Equipamento();
    Equipamento(const Equipamento &) = delete;
    Equipamento &operator=(const Equipamento &) = delete;

    // The first list with this id, or null.
    Lista::ListaItens *FindList(uint32_t id) const;

    QString nome_equip;
    uint32_t id_equip = 0;
    uint32_t v_dados = 0;
    uint32_t tam_bloco = 0;
    int32_t end = -1;
    QString end_string;
    QString local;
    std::unique_ptr<Var::VarUnsigned> checksumVar;
    std::vector<std::unique_ptr<Lista::ListaItens>> lists;
    std::vector<std::unique_ptr<GrupoVars>> groups;
    bool lastOperationOk = true;
    bool hasAddress = false;
    bool modified = false;
    QString modo_template;
};
