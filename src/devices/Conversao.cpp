// Carrying a device's values over to a device of another data version of its model.
#include "DeviceText.h"
#include "Equipamento.h"
#include "common/Guard.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"

namespace
{
using Resultado = RegistroConversao::Resultado;

const Var::VarStruct *asStruct(const Var::Variavel *v)
{
    return dynamic_cast<const Var::VarStruct *>(v);
}

// The first member of that description, or null.
const Var::Variavel *findMember(const Var::VarStruct *record, const QString &descricao)
{
    if (!record) return nullptr;
    for (uint32_t i = 0; i < record->Count(); ++i)
        if (record->At(i).GetDescricao() == descricao) return &record->At(i);
    return nullptr;
}

// Whether a new variable has an old one to take its value from: a struct only from a
// struct, anything else only from a value that is not a struct.
const Var::Variavel *counterpart(const Var::Variavel &v, const Var::Variavel *old)
{
    if (!old || (asStruct(&v) != nullptr) != (asStruct(old) != nullptr)) return nullptr;
    return old;
}

struct Conversao {
    LogConversao *log;
    bool ok = true;

    void record(RegistroConversao r)
    {
        if (log) log->push_back(std::move(r));
    }

    void convert(const QString &grupo, const QString &descricao, Var::Variavel &target,
                 const Var::Variavel *old)
    {
        if (target.GetTipo() == Var::TipoSeparador) return;
        old = counterpart(target, old);
        if (auto *record = dynamic_cast<Var::VarStruct *>(&target)) {
            // Member by member: a struct has no text to carry.
            for (uint32_t i = 0; i < record->Count(); ++i) {
                Var::Variavel &m = record->At(i);
                convert(grupo, descricao + QStringLiteral(" / ") + m.GetDescricao(), m,
                        findMember(asStruct(old), m.GetDescricao()));
            }
            return;
        }
        RegistroConversao r{grupo, descricao, QString(), QString(), Resultado::Padrao, QString()};
        if (old) r.textoAntigo = DeviceText::valueText(*old);
        if (old && !old->IsDefault()) {
            auto *schedule = dynamic_cast<Var::VarProgHoraria *>(&target);
            const auto *oldSchedule = dynamic_cast<const Var::VarProgHoraria *>(old);
            if (schedule && oldSchedule) {
                // A schedule has no text form: its periods are carried, the rest left zero.
                for (uint32_t i = 0; i < schedule->GetNumPeriodos(); ++i)
                    schedule->GetPeriodo(i) = i < oldSchedule->GetNumPeriodos()
                                                  ? oldSchedule->GetPeriodo(i)
                                                  : Var::VarProgHoraria::Periodo{};
                r.resultado = Resultado::Copiado;
            } else {
                QString error;
                if (Guard::capture([&] { DeviceText::setValueText(target, r.textoAntigo); }, &error)) {
                    r.resultado = Resultado::Copiado;
                } else {
                    r.resultado = Resultado::Recusado;
                    r.mensagem = error;
                    ok = false;
                }
            }
        }
        r.textoNovo = DeviceText::valueText(target);
        record(std::move(r));
    }

    // Old values that no new variable takes.
    void removed(const QString &grupo, const QString &descricao, const Var::Variavel &old,
                 const Var::Variavel *target)
    {
        if (old.GetTipo() == Var::TipoSeparador) return;
        target = counterpart(old, target);
        if (const auto *record = asStruct(&old)) {
            for (uint32_t i = 0; i < record->Count(); ++i) {
                const Var::Variavel &m = record->At(i);
                removed(grupo, descricao + QStringLiteral(" / ") + m.GetDescricao(), m,
                        findMember(asStruct(target), m.GetDescricao()));
            }
            return;
        }
        if (!target)
            record({grupo, descricao, DeviceText::valueText(old), QString(), Resultado::Removido, QString()});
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
    for (const auto &g : groups)
        for (const auto &v : g->vars)
            c.convert(g->descricao, v->GetDescricao(), *v,
                      source.findVariable(g->descricao, v->GetDescricao()));
    for (const auto &g : source.groups)
        for (const auto &v : g->vars)
            c.removed(g->descricao, v->GetDescricao(), *v, findVariable(g->descricao, v->GetDescricao()));
    return c.ok;
}
