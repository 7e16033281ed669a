#pragma once
#include <QString>

#include <vector>

class Equipamento;

// Which values of two devices of the same template differ, by their text forms.
namespace Comparacao
{

struct Diferenca {
    QString grupo;
    QString descricao;
    QString valorA;
    QString valorB;
    QString padrao;
    size_t indice = 0; // position in DeviceText::linhas of either device
};

// Every differing value, in group order. The devices must come from the same template (same
// model and data version); raises UserError otherwise.
std::vector<Diferenca> Comparar(const Equipamento &a, const Equipamento &b);

} // namespace Comparacao
