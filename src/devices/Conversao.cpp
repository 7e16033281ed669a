// Carrying a device's values over to a device of another data version of its model.
#include "DeviceText.h"
#include "Equipamento.h"
#include "common/Guard.h"
#include "model/Variavel.h"

namespace
{
using Resultado = RegistroConversao::Resultado;

struct Conversao {
    LogConversao *log;
    bool ok = true;

    void record(RegistroConversao r)
    {
        if (log) log->push_back(std::move(r));
    }

    // `old` is the first variable of the same group and description in the old device, or null.
    void convert(const QString &grupo, const QString &descricao, Var::Variavel &target,
                 const Var::Variavel *old)
    {
        RegistroConversao r{grupo, descricao, QString(), QString(), Resultado::Padrao, QString()};
        if (old && old->GetTipo() != Var::TipoStruct && old->GetTipo() != Var::TipoSeparador)
            r.textoAntigo = DeviceText::valueText(*old);
        const bool hasValue = old && old->GetTipo() != Var::TipoStruct && !old->IsDefault();
        if (hasValue) {
            QString error;
            if (Guard::capture([&] { DeviceText::setValueText(target, r.textoAntigo); }, &error)) {
                r.resultado = Resultado::Copiado;
            } else {
                r.resultado = Resultado::Recusado;
                r.mensagem = error;
                ok = false;
            }
        }
        r.textoNovo = DeviceText::valueText(target);
        record(std::move(r));
    }
};
} // namespace

bool Equipamento::ConvertFrom(const Equipamento &source, LogConversao *log)
{
    end = source.end;
    end_string = source.end_string;
    local = source.local;
    hasAddress = source.hasAddress;
    modified = source.modified;
    lastOperationOk = source.lastOperationOk;

    Conversao c{log};
    for (const auto &g : groups) {
        for (const auto &v : g->vars) {
            if (v->GetTipo() == Var::TipoSeparador) continue;
            c.convert(g->descricao, v->GetDescricao(), *v,
                      source.findVariable(g->descricao, v->GetDescricao()));
        }
    }
    for (const auto &g : source.groups) {
        for (const auto &v : g->vars) {
            if (v->GetTipo() == Var::TipoSeparador || findVariable(g->descricao, v->GetDescricao())) continue;
            c.record({g->descricao, v->GetDescricao(), DeviceText::valueText(*v), QString(),
                      Resultado::Removido, QString()});
        }
    }
    return c.ok;
}
