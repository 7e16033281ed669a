#include "VarStruct.h"

#include "CriaVariavel.h"
#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/Notifier.h"

#include <algorithm>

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

VarStruct::VarStruct(const Lista::Busca &listas, const QDomElement &e)
    : Variavel(TipoStruct, e), size(requiredSize(e))
{
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        std::unique_ptr<Variavel> member = CriaVariavel(listas, child);
        if (!member) continue;
        member->LoadDefault();
        members.push_back(std::move(member));
    }
}

VarStruct::VarStruct(const VarStruct &other, const Lista::Busca &listas) : Variavel(other), size(other.size)
{
    members.reserve(other.members.size());
    for (const auto &m : other.members)
        members.push_back(m->Clone(listas));
}

VarStruct::~VarStruct() = default;

std::unique_ptr<Variavel> VarStruct::Clone(const Lista::Busca &listas) const
{
    return std::make_unique<VarStruct>(*this, listas);
}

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

void VarStruct::SaveMembers(VxBuffer &record) const
{
    for (const auto &member : members) {
        // A nested record's raw slot only shows a notice; its data goes in through here.
        if (const auto *nested = dynamic_cast<const VarStruct *>(member.get()))
            nested->SaveToRecord(record);
        else
            member->SaveToBuffer_RAW(record);
    }
}

void VarStruct::LoadMembers(VxBuffer &record)
{
    for (const auto &member : members) {
        if (auto *nested = dynamic_cast<VarStruct *>(member.get()))
            nested->LoadFromRecord(record);
        else
            member->LoadFromBuffer_RAW(record);
    }
}

void VarStruct::SaveToBuffer(VxBuffer &buf) const
{
    // The record starts zeroed, so bytes no member covers are zero. It is filled before
    // anything is appended, so a member beyond the record leaves no half entry behind.
    VxBuffer record(size);
    SaveMembers(record);
    buf.AddString(GetTag());
    buf.AddLength(size);
    buf.AddBuffer(record);
}

void VarStruct::LoadFromBuffer(VxBuffer &buf)
{
    if (!buf.FindEntry(GetTag())) return;
    VxBuffer record;
    record.AddFrom(buf, buf.ReadLength());
    LoadMembers(record);
}

void VarStruct::SaveToRecord(VxBuffer &outer) const
{
    VxBuffer record(size);
    SaveMembers(record);
    for (uint32_t i = 0; i < size; ++i)
        outer.SetU8(offset + i, record.GetU8(i));
}

void VarStruct::LoadFromRecord(VxBuffer &outer)
{
    // As for an entry shorter than its record: the bytes there are, and a member beyond
    // them raises.
    const uint32_t available = outer.GetSize() > offset ? std::min(size, outer.GetSize() - offset) : 0;
    VxBuffer record(available);
    for (uint32_t i = 0; i < available; ++i)
        record.SetU8(i, outer.GetU8(offset + i));
    LoadMembers(record);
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
