/*
 * Implements the schedule variable as num_periodos periods of five data bytes (days, start hour,
 * start minute, end hour, end minute). Each period takes ph_periodo_size bytes, so a larger size
 * leaves padding. The raw form places period i at offset + i * ph_periodo_size. The entry form
 * writes one tagged entry whose length covers all periods, and the checks at construction keep
 * that length within 16 bits.
 */
#include "VarProgHoraria.h"

#include "TemplateAttrs.h"
#include "VxBuffer.h"

namespace Var
{

namespace
{
// A vxconfigs length holds at most 16 bits, so a longer schedule could not be stored.
constexpr uint32_t maxScheduleBytes = 0xFFFF;
constexpr uint32_t periodBytes = 5;

uint32_t requiredNumPeriodos(const QDomElement &e)
{
    const QString name = QStringLiteral("num_periodos");
    const uint32_t n = TemplateAttrs::requiredU32(e, name);
    // 65535 / 5 allows at most 13107 periods at the smallest period size.
    if (n > maxScheduleBytes / periodBytes) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return n;
}

uint32_t periodSize(const QDomElement &e, uint32_t numPeriodos)
{
    const QString name = QStringLiteral("ph_periodo_size");
    // With 100 periods the size may go up to 655 bytes; with no periods only the lower bound
    // applies, which also avoids a division by zero.
    const uint32_t size = TemplateAttrs::optionalU32(e, name, periodBytes);
    // Shorter periods would overlap; longer schedules would not fit an entry.
    if (size < periodBytes || (numPeriodos && size > maxScheduleBytes / numPeriodos))
        TemplateAttrs::throwInvalid(name, e.attribute(name));
    return size;
}
} // namespace

// num_periodos is declared before ph_periodo_size, so it is already set when periodSize reads it.
VarProgHoraria::VarProgHoraria(const QDomElement &e)
    : Variavel(TipoProgHoraria, e), num_periodos(requiredNumPeriodos(e)),
      ph_periodo_size(periodSize(e, num_periodos)), periodos(num_periodos)
{
}

void VarProgHoraria::SetValueAsString(const QString &)
{
    // Edited through the schedule dialog only.
}

QString VarProgHoraria::GetValueAsString() const
{
    return QString();
}

bool VarProgHoraria::IsDefault() const
{
    // True only when every period is all zero, and also for a schedule with no periods.
    for (const Periodo &p : periodos)
        if (!p.IsZero()) return false;
    return true;
}

// The block holds start hour and minute before end hour and minute.
void VarProgHoraria::SaveToBuffer_RAW(VxBuffer &buf) const
{
    uint32_t pos = offset;
    for (const Periodo &p : periodos) {
        buf.SetU8(pos, p.dias);
        buf.SetU8(pos + 1, p.hora_ini);
        buf.SetU8(pos + 2, p.min_ini);
        buf.SetU8(pos + 3, p.hora_fim);
        buf.SetU8(pos + 4, p.min_fim);
        // Padding bytes past the first five of each period keep whatever the block holds.
        pos += ph_periodo_size;
    }
}

void VarProgHoraria::SaveToBuffer(VxBuffer &buf) const
{
    buf.AddString(GetTag());
    buf.AddLength(num_periodos * ph_periodo_size);
    for (const Periodo &p : periodos) {
        buf.AddU8(p.dias);
        buf.AddU8(p.hora_ini);
        buf.AddU8(p.min_ini);
        buf.AddU8(p.hora_fim);
        buf.AddU8(p.min_fim);
        // Padding is written as zero bytes so the entry holds exactly its stated length.
        for (uint32_t i = periodBytes; i < ph_periodo_size; ++i)
            buf.AddU8(0);
    }
}

void VarProgHoraria::LoadFromBuffer_RAW(VxBuffer &buf)
{
    LoadDefault();
    uint32_t pos = offset;
    for (Periodo &p : periodos) {
        p.dias = buf.GetU8(pos);
        p.hora_ini = buf.GetU8(pos + 1);
        p.min_ini = buf.GetU8(pos + 2);
        p.hora_fim = buf.GetU8(pos + 3);
        p.min_fim = buf.GetU8(pos + 4);
        pos += ph_periodo_size;
    }
}

void VarProgHoraria::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    // An entry of any other length, such as one from a different period count or size, is ignored
    // and the schedule stays all zero.
    if (!buf.FindEntry(GetTag()) || buf.ReadLength() != num_periodos * ph_periodo_size) return;
    for (Periodo &p : periodos) {
        p.dias = buf.ReadNext();
        p.hora_ini = buf.ReadNext();
        p.min_ini = buf.ReadNext();
        p.hora_fim = buf.ReadNext();
        p.min_fim = buf.ReadNext();
        buf.Skip(ph_periodo_size - periodBytes);
    }
}

void VarProgHoraria::LoadDefault()
{
    for (Periodo &p : periodos)
        p = Periodo{};
}

void VarProgHoraria::Increment(uint32_t)
{
    // A schedule has nothing to count up.
}

} // namespace Var
