#pragma once
#include "Variavel.h"

#include <vector>

namespace Var
{

// Weekly schedule of a fixed number of periods ("proghoraria"); edited by the schedule
// dialog through the periods, it has no text form.
class VarProgHoraria : public Variavel
{
public:
    // One period: the days it applies to and its start and end time.
    struct Periodo {
        // Bit 0 Monday ... bit 6 Sunday, bit 7 holidays.
        uint8_t dias = 0;
        uint8_t hora_ini = 0;
        uint8_t hora_fim = 0;
        uint8_t min_ini = 0;
        uint8_t min_fim = 0;

        bool IsZero() const { return !dias && !hora_ini && !hora_fim && !min_ini && !min_fim; }
    };

    explicit VarProgHoraria(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarProgHoraria>(*this);
    }

    uint32_t GetNumPeriodos() const { return num_periodos; }
    // Raises std::out_of_range at or beyond GetNumPeriodos().
    Periodo &GetPeriodo(uint32_t index) { return periodos.at(index); }
    const Periodo &GetPeriodo(uint32_t index) const { return periodos.at(index); }

    const uint32_t num_periodos;
    const uint32_t ph_periodo_size; // bytes one period takes in the block

private:
    std::vector<Periodo> periodos;
};

} // namespace Var
