#include "VarStruct.h"

#include "CriaVariavel.h"
#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/Notifier.h"

namespace Var
{

namespace
{
uint32_t requiredSize(const QDomElement &e)
{
    const QString name = QStringLiteral("size");
    const uint32_t size = TemplateAttrs::requiredU32(e, name);
    // A vxconfigs length holds at most 16 bits.
    if (size > 0xFFFF) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return size;
}
} // namespace

VarStruct::VarStruct(Equipamento &equipamento, const QDomElement &e)
    : Variavel(TipoStruct, e), size(requiredSize(e))
{
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        std::unique_ptr<Variavel> member = CriaVariavel(equipamento, child);
        if (!member) continue;
        member->LoadDefault();
        members.push_back(std::move(member));
    }
}

VarStruct::~VarStruct() = default;

void VarStruct::SetValueAsString(const QString &)
{
    Notifier::notify(QStringLiteral("SetValueAsString de uma struct"));
}

QString VarStruct::GetValueAsString() const
{
    return QStringLiteral("Error");
}

bool VarStruct::IsDefault() const
{
    return false;
}

void VarStruct::SaveToBuffer_RAW(VxBuffer &) const
{
    Notifier::notify(QStringLiteral("SaveToBuffer_RAW de struct"));
}

void VarStruct::LoadFromBuffer_RAW(VxBuffer &)
{
    Notifier::notify(QStringLiteral("LoadFromBuffer_RAW de struct"));
}

void VarStruct::SaveToBuffer(VxBuffer &buf) const
{
    // The record starts zeroed, so bytes no member covers are zero. It is filled before
    // anything is appended, so a member beyond the record leaves no half entry behind.
    VxBuffer record(size);
    for (const auto &member : members)
        member->SaveToBuffer_RAW(record);
    buf.AddString(tag);
    buf.AddLength(size);
    buf.AddBuffer(record);
}

void VarStruct::LoadFromBuffer(VxBuffer &buf)
{
    if (!buf.FindEntry(tag)) return;
    VxBuffer record;
    record.AddFrom(buf, buf.ReadLength());
    for (const auto &member : members)
        member->LoadFromBuffer_RAW(record);
}

void VarStruct::LoadDefault()
{
    for (const auto &member : members)
        member->LoadDefault();
}

void VarStruct::Increment(uint32_t)
{
    // Copies of a device do not step a record's members.
}

} // namespace Var
