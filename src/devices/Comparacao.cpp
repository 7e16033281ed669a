/*
 * Lists the values that differ between two devices built from the same template, pairing the lines
 * DeviceText builds for each device by position and comparing their text forms.
 */
#include "Comparacao.h"

#include "DeviceText.h"
#include "Equipamento.h"
#include "common/UserError.h"
#include "model/Variavel.h"

namespace Comparacao
{

std::vector<Diferenca> Comparar(const Equipamento &a, const Equipamento &b)
{
    const auto la = DeviceText::linhas(a);
    const auto lb = DeviceText::linhas(b);
    // Same model, data version and line count let the two lists be paired index by index.
    if (a.id_equip != b.id_equip || a.v_dados != b.v_dados || la.size() != lb.size())
        throw UserError(QStringLiteral("Só se comparam equipamentos do mesmo modelo e versão de dados."));
    std::vector<Diferenca> r;
    for (size_t i = 0; i < la.size(); ++i) {
        const QString va = DeviceText::valueText(*la[i].var);
        const QString vb = DeviceText::valueText(*lb[i].var);
        if (va == vb) continue;
        r.push_back({la[i].grupo, la[i].descricao, va, vb, la[i].var->GetDefaultText(), i});
    }
    return r;
}

} // namespace Comparacao
